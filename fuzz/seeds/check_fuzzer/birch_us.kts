! A Birch matrix keyboard (rows A-H, columns 01-16) with the US layout.
! Compile with:  ktbc birch_us      (writes birch_us.ktb)
!
! Every key line names a position, optional signs, then what the key sends.
! Text in double quotes is typed as a US keyboard would type it; the compiler
! adds the Shift strokes that capitals and symbols need.

TYPE BIR                  ! keyboard type first: it decides what A01 means
LANG US                   ! US layout, caps lock

! --- Plain text keys (sent on key press) ---------------------------------
A01: "Hello"              ! capitals get their Shift strokes
A02: "1.99"
A03: "$"                  ! a symbol on a shifted key

! --- Key names in braces ---------------------------------------------------
A04: "{F1}"
A05: "{CTRL+s}"           ! Ctrl held while s is pressed ({CTRL+S} adds Shift)
A06: "{ENTER}"            ! the keypad Enter; {RETURN} is the main Enter
A07: "Total{TAB}{RETURN}"
A08: "{ALT065}"           ! Alt with 0 6 5 on the numeric keypad

! --- Levels: the same key on Shift, Ctrl and Alt ----------------------------
B01: "a"
B01+S: "A"                ! with Shift held: typed under that Shift
B01+C: "{F5}"             ! with Ctrl held
B01+A: "{F6}"             ! with Alt held

! --- Attributes -------------------------------------------------------------
! /K key click, /A auto-repeat, /P protected, /L slow output.
B02/K/A: "{UP}"
B03/K/A: "{DOWN}"
B04/P: "VOID"
! /S makes a standard key: click, repeat, make and break; it works on every
! level. A single key stroke of a standard key takes no record space at all.
B05/S: "x"
B06/S: "{LEFT}"
! /M keeps make codes only; the keyboard sends the breaks on release.
B07/M: "{SHIFT}"
! /C stores characters instead of key strokes (for hosts that read ASCII).
B08/C: "{CTRL+B}Receipt{CR}"

! --- Raw bytes and character codes -----------------------------------------
C01: #65 #66              ! #n types the character with code n: "AB"
BASE H                    ! from here on unsuffixed numbers are hexadecimal
C02: %1C %9C              ! %n puts the byte n into the content unchanged
C03: "x" %FF "y"          ! FF is the beep control byte
BASE Z                    ! back to decimal; a suffix always wins: 1CH, 28Z

! --- Module strings: what a reader sends before and after its data ---------
M2H: "{F2}"               ! magnetic-stripe track 2 header
M2T: "{RETURN}"           ! track 2 trailer
BCH: "{F3}"               ! bar-code header
BCT: "{RETURN}"           ! bar-code trailer
