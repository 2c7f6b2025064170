! Swiss French layout (SF), caps lock. The same keys as Swiss German, with
! the French letters unshifted. #n types the character with code n of code
! page 437.

TYPE BIR
LANG SF

A01: #130                 ! e acute: a key of its own
A02: #138                 ! e grave: a key of its own
A03: #132                 ! a diaeresis: shifted key
A04: #137                 ! e diaeresis: dead key diaeresis, then e
A05: #164                 ! n tilde: AltGr dead key tilde, then n
A06: #140                 ! i circumflex: dead key circumflex, then i
