! Spanish layout (SP), caps lock.
!
! The acute and diaeresis share a dead key (plain, shifted), as do the grave
! and the circumflex. #n types the character with code n of code page 437.

TYPE BIR
LANG SP

A01: #164                 ! n tilde: a key of its own
A02: #160                 ! a acute: dead key acute, then a
A03: #130                 ! e acute
A04: #162                 ! o acute
A05: #133                 ! a grave: dead key grave, then a
A06: #131                 ! a circumflex: shifted dead key, then a
A07: #129                 ! u diaeresis: shifted dead key, then u
A08: "Se" #164 "or"
