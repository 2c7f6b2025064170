# -*- coding: utf-8 -*-
# Apache License 2.0 (see LICENSE)
# The options every module of the collection shares: where the keyboard hangs and where the
# tools are.


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  port:
    description: Where the keyboard hangs, the keyboard cable or a serial port.
    type: str
    choices: [cable, COM1, COM2]
    default: cable
  line:
    description:
      - The serial format of I(port) C(COM1) or C(COM2), rate,parity,data bits,stop bits.
      - C(?) learns the format first (the tools try 24 formats until the keyboard answers).
      - Not used on the cable.
    type: str
    default: "9600,O,8,1"
  device:
    description:
      - The device of I(port), a raw PS/2 port, a tty, a pty or the socket of C(KBEMU).
      - Without it the tools choose as they always do, from the environment variable of the
        port (C(KTBKBD), C(KTBCOM1), C(KTBCOM2)) or its default (C(/dev/serio_raw0),
        C(/dev/ttyS0), C(/dev/ttyS1)).
    type: str
  bin_dir:
    description:
      - The directory of the tools the module runs (C(ktbc), C(KTBREAD), C(KBREAD), C(KTBDIFF),
        C(KTBCOPY), C(KTBCOPY-LED), C(KBSEND)).
      - Without it they are looked up on C(PATH).
    type: path
"""
