! German layout (GR). German keyboards use shift lock by default; write
! LANG GR,C for caps lock.
!
! Accented letters that the German layout has no key for are typed with its
! dead keys: the accent key first, then the letter. The compiler adds those
! strokes itself. Sources are code page 437 text; #n types the character with
! code n, which keeps this file plain ASCII.

TYPE BIR
LANG GR

A01: "Stra" #225 "e"      ! 225 = sharp s: a key of its own on this layout
A02: #132                 ! a with diaeresis: its own key
A03: #130                 ! e acute: dead key acute, then e
A04: #138                 ! e grave: dead key grave (shifted), then e
A05: #131                 ! a circumflex: dead key circumflex, then a
A06: "@"                  ! AltGr+Q on this layout
A07: "z"                  ! Y and Z trade places
A08: "Caf" #130           ! text and codes mix freely
