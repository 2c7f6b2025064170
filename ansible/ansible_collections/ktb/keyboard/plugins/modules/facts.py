#!/usr/bin/python
# -*- coding: utf-8 -*-
# Reports what a till's programmable keyboard holds, without writing anything.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: facts
short_description: Report what a till's programmable keyboard holds
version_added: "1.0.0"
description:
  - Reads the key table of the keyboard attached to the till with C(KTBREAD) and reports its
    size and digest, and whether it is the table of I(src).
  - On the keyboard cable it also reads the whole EEPROM with C(KBREAD /@) to report the
    keyboard's capacity (the EEPROM's size); its checksum is tested.
  - Asks the keyboard for its firmware number with C(KBSEND --firmware).
  - Never writes to the keyboard. The facts are also set as C(ktb_keyboard).
options:
  src:
    description:
      - A table to compare with, a C(.KTB) image or a C(.KTS) source on the till (compiled with
        C(ktbc); a source with errors fails the task).
    type: path
  capacity:
    description: Read the whole EEPROM on the cable to report I(capacity).
    type: bool
    default: true
extends_documentation_fragment:
  - ktb.keyboard.connection
notes:
  - A keyboard that gives no firmware number does not fail the task; I(firmware) is then null
    with a warning. A keyboard that stops answering in the middle of the identification is given
    up after at most half a minute on the cable.
  - C(KBREAD) works on the cable only; on a serial port I(capacity) is null.
seealso:
  - module: ktb.keyboard.table
author:
  - KTB tools team (!UNKNOWN)
attributes:
  check_mode:
    description: The module never writes; check mode runs it as it is.
    support: full
  diff_mode:
    description: There is nothing to show as a difference.
    support: none
"""

EXAMPLES = r"""
- name: What does the keyboard hold?
  ktb.keyboard.facts:
    src: /var/lib/ktb/till.kts
  register: kb

- name: Tills whose keyboard lacks the shop's table
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }} holds {{ kb.table_sha256 }}"
  when: not kb.equals_src
"""

RETURN = r"""
firmware:
  description: The keyboard's firmware number, four hexadecimal digits as the editor's
    information box shows it; null when the keyboard gave none (a warning says why).
  returned: always
  type: str
  sample: "0220"
capacity:
  description: The keyboard's EEPROM in bytes, its own 4-byte header included; null on a
    serial port, with I(capacity) false, or when the EEPROM could not be read whole.
  returned: always
  type: int
  sample: 8192
table_size:
  description: The size of the keyboard's table in bytes, as a C(.KTB) image.
  returned: always
  type: int
  sample: 580
table_sha256:
  description: The SHA-256 digest of the keyboard's table as a C(.KTB) image (magic first), so
    it equals the digest of the image file it was written from.
  returned: always
  type: str
equals_src:
  description: Whether the keyboard holds the table of I(src); null without I(src).
  returned: always
  type: bool
line:
  description: The serial format used, the learned one when I(line) was C(?).
  returned: when I(port) is a serial port
  type: str
ansible_facts:
  description: The same values under C(ktb_keyboard).
  returned: always
  type: dict
"""

from ansible.module_utils.basic import AnsibleModule

from ansible_collections.ktb.keyboard.plugins.module_utils import ktb_tools


def main():
    args = dict(
        src=dict(type="path"),
        capacity=dict(type="bool", default=True),
    )
    args.update(ktb_tools.CONNECTION_ARGS)
    module = AnsibleModule(argument_spec=args, supports_check_mode=True)
    p = module.params
    tools = ktb_tools.Tools(module)

    wanted = tools.load_src(p["src"])[0] if p["src"] else None
    current, text, failure = tools.read_keyboard()
    if current is None:
        module.fail_json(msg="Could not read the keyboard's table: %s." % failure[1].rstrip("."),
                         output=text)

    facts = dict(
        firmware=tools.firmware(),
        capacity=None,
        table_size=len(current),
        table_sha256=ktb_tools.digest(current),
        equals_src=ktb_tools.same_table(current, wanted) if wanted is not None else None,
    )
    if p["capacity"] and tools.port == "cable":
        eeprom, text = tools.read_eeprom()
        if eeprom is not None:
            facts["capacity"] = len(eeprom)
        else:
            module.warn("The EEPROM could not be read whole (%s): capacity unknown." % text)
    result = dict(facts, changed=False, ansible_facts=dict(ktb_keyboard=dict(facts)))
    if tools.port != "cable":
        result["line"] = tools.line
    module.exit_json(**result)


if __name__ == "__main__":
    main()
