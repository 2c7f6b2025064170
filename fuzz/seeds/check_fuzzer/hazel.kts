! A Hazel keyboard. Hazel and Dogwood share one position table:
!
!   row A: columns 01-06
!   rows B-D: columns 01-15
!   rows E-H: columns 01-16
!
! The compiler takes Hazel tables of up to 8000 bytes, but the keyboard's
! EEPROM holds 6400; ktbc --check reports a larger table (table-size).

TYPE HAZ
LANG UK                   ! British layout

A01: "{F1}"
A06: "{F6}"
B01: "#"                  ! typed as the UK layout types it
B15: "{BS}"
D01: "{\x1C}{\x9C}"       ! raw bytes in braces: Enter make and break
D02: "\x1C"               ! outside braces this is text: types \ x 1 C
E16: "{RETURN}"
H01: "{PGUP}"
H16: "{PGDN}"

! One content on key press, another on release (-K).
G01: "{F7}"
G01-K: "{F8}"
