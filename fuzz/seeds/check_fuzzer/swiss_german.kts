! Swiss German layout (SG), caps lock.
!
! Dead keys: circumflex and grave on one key (plain, shifted), the diaeresis,
! and acute and tilde with AltGr. #n types the character with code n of code
! page 437.

TYPE BIR
LANG SG

A01: #132                 ! a diaeresis: a key of its own
A02: #137                 ! e diaeresis: dead key diaeresis, then e
A03: #130                 ! e acute: AltGr dead key acute, then e
A04: #160                 ! a acute: AltGr dead key acute, then a
A05: #164                 ! n tilde: AltGr dead key tilde, then n
A06: #136                 ! e circumflex: dead key circumflex, then e
A07: "z"                  ! Y and Z trade places
