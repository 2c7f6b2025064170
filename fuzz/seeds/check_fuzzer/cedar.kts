! A Cedar keyboard. Its keys do not form a plain matrix: rows A-F have a
! block on the left and a block on the right, and positions are looked up in
! the Cedar position table.
!
!   row A: columns 01-05 (left), 06-13 (right)
!   rows B-D: columns 01-14 (left), 15-22 (right)
!   rows E-F: columns 01-15 (left), 16-23 (right)
!
! Positions outside these runs, and rows G and H, are reported as unknown
! keycodes.

TYPE CED

! Top row: five function keys on the left, eight on the right.
A01: "{F1}"
A02: "{F2}"
A03: "{F3}"
A04: "{F4}"
A05: "{F5}"
A06: "{ESC}"
A13: "{PRTSC}"

! The left block holds the typewriter keys.
B01: "1"
B14: "{BS}"
E01: "{TAB}"
E15: "{RETURN}"

! The right block holds a numeric keypad.
B15: "{N7}"
B16: "{N8}"
B17: "{N9}"
C15: "{N4}"
C16: "{N5}"
C17: "{N6}"
D15: "{N1}"
D16: "{N2}"
D17: "{N3}"
E16: "{N0}"
F23: "{ENTER}"

! A column number may also end in H or T: A1H is the same key as A01.
! Column 1 of row F, Shift level. Text on a Shift level is typed under the
! held Shift, so its letters come out as capitals.
F01+S: "CASHIER"
