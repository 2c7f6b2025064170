! Every statement of the language once, with the values it accepts.
! Statement words may be written out: LANGUAGE, INTERFACE, MODE and HOTKEY0
! work because the compiler looks for the keyword inside the word.

TYPE GUM                  ! ALD BIR CED DOG ELM FIR GUM HAZ IVY MAP
LANGUAGE SG,C             ! US GR FR UK SG SF IT SP, then C caps or S shift lock

! Host interface: AT, PC (XT) or COM with baud, parity (N M E O S), data bits
! and H for CTS handshake.
INTERFACE COM:19200,E,8,H

! Key click volume %, duration ms, alarm volume %, duration ms.
SOUND 33,40,100,400
SNDK 50,20                ! the key click alone
SNDA 80,200               ! the alarm alone

! Typematic rate (30 20 10 2 per second), delay (250 500 750 1000 ms) and
! slow output speed (Default Fast Medium Very slow Slow: the first letter counts).
RATE 10,500,MEDIUM

! Module switches: + on, - off.
! T1 T2 T3 tracks, MSR FCR KL BCR auto input, KVK and BA0 BA1 BA2 health card,
! EF EC keyboard and LCD commands, SE sentinels, MCO make codes only,
! M3 MSR3FIX, MCS checksum, IEK external keyboard.
MODE +MSR,+BCR,-KL,+KVK,+BA2,+EF,-EC,+SE,-MCO,-M3,+MCS,+IEK

! Magnetic-stripe reader: options, each followed by a comma, then the
! bad-read string; the keyboard puts the error number at \#.
MSR N3,LRC,"Read error \#"

! Serial device: baud, parity, data bits, stop bits, NRTS, then its init
! string: ^c is a control character, \xhh a byte.
PORT 9600,N,8,1,"^[@\x0D"

! Hot keys: hot key 0 switches string keys, hot key 1 standard keys.
HOTKEY0: "{CTRL+F12}"
HK1 +A: "s"

! Number base for #n and %n: H hexadecimal, Z decimal.
BASE H
A01: %1C %9C              ! Enter make and break as raw bytes
BASE Z

! DEF sets what every later key line starts from: here key click and
! auto-repeat.
DEF /K/A
A02: "{UP}"
A03: "{DOWN}"
DEF                       ! back to the built-in default

! Level signs: +X tested and on, -X tested and off; X is S Shift, C Ctrl,
! A Alt, L key LED, SL Scroll Lock, NL Num Lock, CL Caps Lock, K key event.
A04-S-C-A: "1"
A04+S-C-A: "+"            ! typed under the held Shift: Shift+1 is + on SG
A05+NL: "{N5}"
A05-NL: "{N5}"
A06/P/L: "slow and protected"
C07-K: #65 "{ENTER}"      ! on key release

! Module strings of the card readers and the key lock.
M1H: "{F5}"
M1T: "{RETURN}"
FIH: "CARD IN"
FRH: "CARD OUT"
KLH: "{F9}"
KLT: "{F10}"
