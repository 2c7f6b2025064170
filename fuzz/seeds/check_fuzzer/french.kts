! French layout (FR), shift lock by default.
!
! The French layout has keys of its own for e acute, e grave and a grave. The
! circumflex and the diaeresis are dead keys on the same key (plain and
! shifted). #n types the character with code n of code page 437.

TYPE BIR
LANG FR

A01: #130                 ! e acute: a key of its own
A02: #138                 ! e grave: a key of its own
A03: #131                 ! a circumflex: dead key, then a
A04: #136                 ! e circumflex
A05: #137                 ! e diaeresis: shifted dead key, then e
A06: #150                 ! u circumflex
A07: "a"                  ! A and Q trade places
A08: "1"                  ! digits are shifted on this layout
