#!/usr/bin/python
# -*- coding: utf-8 -*-
# Puts a key table into a till's programmable keyboard: reads the keyboard's table, compares it
# with src and writes src with the safe write only when they differ.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: table
short_description: Put a key table into a till's programmable keyboard
version_added: "1.0.0"
description:
  - Reads the key table of the keyboard attached to the till with C(KTBREAD) and compares it
    byte for byte with I(src), as the safe write compares what it reads back.
  - Writes I(src) only when the tables differ, with the safe write of C(KTBCOPY) or
    C(KTBCOPY-LED). The safe write reads the keyboard's table again and keeps it as a backup,
    writes the new table, reads it back and compares it, and on a mismatch writes the backup
    back and checks it in its turn.
  - The result says where the keyboard stands in I(state), also when the task fails.
  - Once the table was read, asks the keyboard for its firmware number with
    C(KBSEND --firmware) (before any write), returned in I(firmware).
  - Check mode reads and compares and writes nothing, and fails where the real run would
    fail. Diff mode returns the key-by-key difference that C(KTBDIFF) shows, as before and
    after text and in I(differences).
  - With I(controller_src) the table comes from the controller for this run only (into the
    task's temporary directory on the till), so check mode compares the keyboard with the table
    the real run writes and leaves every file on the till as it was.
options:
  src:
    description:
      - The table on the till, a C(.KTB) image (a file that starts with the image magic) or a
        C(.KTS) source, which is compiled with C(ktbc).
      - A source with errors is refused and nothing is written; its diagnostics are returned.
      - One of I(src) and I(controller_src) is required; the two exclude each other.
    type: path
  controller_src:
    description:
      - The table on the controller, a C(.KTB) image or a C(.KTS) source, in place of I(src).
      - A relative path is looked for in the role's C(files/) directory, the playbook's
        directory (and its C(files/)), the inventory directory of the host, then the directory
        C(ansible-playbook) was started in; the first that holds it is taken, and the result's
        I(controller_src) names it.
    type: str
    version_added: "1.1.0"
  hide_contents:
    description:
      - Keep the keys' contents (a PIN, a password a key types) out of the result, the diff
        and so the logs at any verbosity. I(differences) and the diff then name each key and
        whether it was added, removed or changed; compiler diagnostics keep their place only.
    type: bool
    default: false
    version_added: "1.1.0"
  tools_pending:
    description:
      - In check mode only, the tools are installed by an earlier task of the same run (the
        role sets it when its install step would install them). Missing tools then give
        changed, "would install, would write", in place of the failure a real run without
        them gets.
    type: bool
    default: false
    version_added: "1.1.0"
  led:
    description:
      - Write with C(KTBCOPY-LED), which carries every byte in LED commands (a keyboard behind
        a layer that passes only those) and first checks that the keyboard is a programmable
        one. On the cable the table is then read with C(KBREAD), whose upload command travels
        in LED commands too; on a serial port C(KTBREAD) reads it on the plain carrier.
    type: bool
    default: false
  backup:
    description:
      - Where to keep the table the keyboard held before a write, a path, or C(true) for the
        name of I(src) with the extension C(.bak) beside it (with I(controller_src) its name
        in C(/var/lib/ktb)).
      - A file there that holds another table is kept; the backup then takes the first free
        name of C(NAME.1.bak), C(NAME.2.bak) and so on, so a run never overwrites the last
        good copy, also a run after one that left the keyboard's table unknown.
      - Written only when the table is written. Without it the table read first is kept only
        when the keyboard's state is unknown afterwards (beside I(src) as with C(true), else in
        the temporary directory), since that is then the only copy of the old table.
    type: raw
extends_documentation_fragment:
  - ktb.keyboard.connection
notes:
  - >-
    A learned I(line) (C(?)) is used for the write and returned in I(line). A keyboard that
    does not answer at a given I(line) fails with "no answer at LINE; try line: '?'".
  - >-
    A device that cannot be opened fails with "cannot open DEVICE: reason" and I(state)
    C(untouched); missing tools fail before anything is sent, naming each tool and where it
    was looked for.
  - Every tool runs from an argument list, never through a shell.
  - Reading a table ends once the bytes its size field announces have arrived (a second without
    a digit only ends a read cut short); a write reads the table four times in all (the module's
    read, the safe write's read and its check, the read-back).
  - A keyboard that gives no firmware number does not fail the task; I(firmware) is then null
    with a warning. A keyboard that stops answering in the middle of the identification is given
    up after at most half a minute on the cable.
  - The tools end every exchange with a keyboard that stops answering within seconds; the task
    keyword C(timeout) bounds a task all the same.
seealso:
  - module: ktb.keyboard.facts
author:
  - KTB tools team (!UNKNOWN)
attributes:
  check_mode:
    description: Reads and compares, fails where the real run fails, and writes nothing.
    support: full
  diff_mode:
    description: The keys and settings that differ, as before and after text.
    support: full
"""

EXAMPLES = r"""
- name: Put the shop's table into the keyboard on the cable
  ktb.keyboard.table:
    src: /var/lib/ktb/till.kts
    backup: true

- name: A keyboard on COM1 whose serial format is not known
  ktb.keyboard.table:
    src: /var/lib/ktb/till.ktb
    port: COM1
    line: "?"
    device: /dev/ttyUSB0

- name: Tools installed outside PATH, keyboard behind an LED-only layer
  ktb.keyboard.table:
    src: /var/lib/ktb/till.ktb
    led: true
    bin_dir: /opt/ktb/bin
  register: keyboard

- name: Show what a change would do, writing nothing
  ktb.keyboard.table:
    src: /var/lib/ktb/till.kts
  check_mode: true
  diff: true

- name: The table from the controller, keys that type a PIN kept out of every log
  ktb.keyboard.table:
    controller_src: tables/till07.kts
    backup: /var/lib/ktb/backup/till07.bak
    hide_contents: true
"""

RETURN = r"""
changed:
  description: True when the keyboard's table differed from I(src) and it now holds I(src) or
    an unknown table (in check mode, when it would be written). False when it holds its old
    table, also after a failed write.
  returned: always
  type: bool
state:
  description:
    - Which table the keyboard holds.
    - C(new) the table of I(src) (checked by reading it back, or it was there already).
    - C(old) the table it held before (nothing was written, the write was not taken, or the
      backup was written back and checked).
    - C(unknown) neither table could be checked (the keyboard stopped answering); the old
      table is in I(backup_file).
    - C(untouched) nothing reached the keyboard and what it holds is not known (its device
      could not be opened, a tool is missing, or I(src) gave no table).
  returned: always
  type: str
  sample: new
firmware:
  description:
    - The keyboard's firmware number, four hexadecimal digits as the editor's information box
      shows it; with I(led) on the cable asked in LED commands.
    - Null when the keyboard's table could not be read (the keyboard is not asked then), or
      when the keyboard gave no number (a warning says why).
  returned: always
  type: str
  sample: "0220"
backup_file:
  description:
    - The file that holds the table the keyboard held before the write.
    - Another name than asked for when that file held another table (see I(backup)).
  returned: when a table was read and kept
  type: str
  sample: /var/lib/ktb/till.bak
line:
  description: The serial format used, the learned one when I(line) was C(?).
  returned: when I(port) is a serial port
  type: str
  sample: "9600,O,8,1"
differences:
  description:
    - C(KTBDIFF)'s lines from the keyboard's table to I(src), settings then keys.
    - With I(hide_contents) a key's line says only C(added), C(removed) or C(changed).
  returned: in diff mode, when the tables differ
  type: list
  elements: str
  sample: ['A01: "Hello" -> "{F1}"', 'A07: removed "Total{Tab}{Return}"']
size:
  description: The size of the table of I(src) in bytes.
  returned: when I(src) gave an image
  type: int
  sample: 517
sha256:
  description: The SHA-256 digest of the image of I(src).
  returned: when I(src) gave an image
  type: str
compile_warnings:
  description: The compiler's warnings for a C(.KTS) I(src).
  returned: when I(src) is a source
  type: list
  elements: str
rc:
  description: The exit code of the safe write (0 new table, 6 old table, 7 unknown).
  returned: when the table was written
  type: int
output:
  description: What the tool that decided the result printed.
  returned: when a tool ran
  type: str
msg:
  description: What happened; on failure it says which table the keyboard holds.
  returned: always
  type: str
controller_src:
  description: The controller's file that was taken for I(controller_src).
  returned: when I(controller_src) was given
  type: str
  sample: /home/admin/rollout/tables/till07.kts
"""

import os
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.validation import check_type_path
from ansible.module_utils.parsing.convert_bool import BOOLEANS, boolean

from ansible_collections.ktb.keyboard.plugins.module_utils import ktb_tools

# What each exit code of the safe write says about the keyboard.
SAFE_WRITE_STATES = {
    0: "new",
    6: "old",
    7: "unknown",
    1: "old",  # usage or file: nothing was sent
    2: "old",  # no file name or a bad serial parameter: nothing was sent
}

# Where the backup goes when src is the controller's table sent for this run only.
BACKUP_DIR = "/var/lib/ktb"


def default_backup(src, controller_src):
    if controller_src:
        stem = os.path.splitext(os.path.basename(controller_src))[0]
        return os.path.join(BACKUP_DIR, stem + ".bak")
    return os.path.splitext(src)[0] + ".bak"


def holds(path, data):
    try:
        with open(path, "rb") as f:
            return f.read() == data
    except (IOError, OSError):
        return False


def free_backup_name(wanted, data):
    """Where a backup of `data` goes without destroying another: `wanted` when it is missing
    or holds `data` already, else the first of NAME.1.EXT, NAME.2.EXT, ... that is."""
    stem, ext = os.path.splitext(wanted)
    candidate, n = wanted, 0
    while os.path.lexists(candidate) and not holds(candidate, data):
        n += 1
        candidate = "%s.%d%s" % (stem, n, ext)
    return candidate


def keep_backup(module, tools, wanted_path):
    """Keeps the table the safe write read first, at wanted_path or, when that holds another
    table, at the next free name beside it (the directory made when missing; written beside
    the target and renamed over it); returns where it is, or None when the tool read none. A
    directory that cannot be written gives a file in the temporary directory."""
    found = tools.find(ktb_tools.BACKUP)
    if found is None:
        return None
    with open(found, "rb") as old:
        data = old.read()
    for directory in (os.path.dirname(wanted_path) or ".", None):
        temporary = None
        try:
            if directory is not None and not os.path.isdir(directory):
                os.makedirs(directory)
            target = free_backup_name(wanted_path, data) if directory is not None else None
            if target is not None and os.path.exists(target):
                return target
            fd, temporary = tempfile.mkstemp(prefix=".ktb-", suffix=".tmp", dir=directory)
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            if target is None:
                target = temporary[:-4] + ".ktb"
            os.rename(temporary, target)
            if os.path.dirname(target) != os.path.dirname(wanted_path):
                module.warn("The backup could not be written to %s; it is in %s."
                            % (wanted_path, target))
            elif target != wanted_path:
                module.warn("%s holds another table and is kept; the backup is %s."
                            % (wanted_path, target))
            return target
        except OSError:
            if temporary is not None and os.path.exists(temporary):
                os.unlink(temporary)
    module.warn("The backup could not be written to %s." % wanted_path)
    return None


def main():
    args = dict(
        src=dict(type="path"),
        controller_src=dict(type="str"),
        led=dict(type="bool", default=False),
        backup=dict(type="raw"),
        hide_contents=dict(type="bool", default=False),
        tools_pending=dict(type="bool", default=False),
    )
    args.update(ktb_tools.CONNECTION_ARGS)
    # The action plugin sends controller_src's table and passes its path on the till as src.
    module = AnsibleModule(argument_spec=args, supports_check_mode=True,
                           required_one_of=[["src", "controller_src"]])
    p = module.params
    src = p["src"]
    if not src:
        module.fail_json(msg="controller_src is sent by the action plugin; give src for a "
                         "table on the till", state="untouched")
    shown = p["controller_src"] or src
    hidden = p["hide_contents"]

    backup_path = None
    if p["backup"] is not None:
        if p["backup"] in BOOLEANS:
            backup_path = default_backup(src, p["controller_src"]) if boolean(p["backup"]) else None
        else:
            backup_path = os.path.abspath(check_type_path(str(p["backup"])))

    tools = ktb_tools.Tools(module)
    result = dict(changed=False, state="untouched", firmware=None, backup_file=None)

    def finish(failed, msg, **more):
        result.update(more)
        result["msg"] = msg
        if tools.port != "cable":
            result["line"] = tools.line
        if failed:
            module.fail_json(**result)
        module.exit_json(**result)

    reader = "KBREAD" if p["led"] and tools.port == "cable" else "KTBREAD"
    needed = (["ktbc"] if ktb_tools.is_source(src) else []) + [
        reader, "KTBCOPY-LED" if p["led"] else "KTBCOPY"]
    missing = tools.missing(needed)
    if missing:
        why = tools.missing_message(missing)
        if module.check_mode and p["tools_pending"]:
            finish(False, "would install, would write: the tools are not installed yet (%s)."
                   % why, changed=True)
        finish(True, why + "; nothing was sent to the keyboard.")

    wanted, warnings = tools.load_src(src, shown, hidden)
    result.update(size=len(wanted), sha256=ktb_tools.digest(wanted))
    if warnings:
        result["compile_warnings"] = warnings

    current, text, failure = tools.read_keyboard(p["led"])
    if current is None:
        state, why = failure
        if state == "untouched":
            finish(True, "%s; nothing was sent, what the keyboard holds is not known."
                   % why, state=state, output=text)
        finish(True, "Could not read the keyboard's table: %s. Nothing was written, the "
               "keyboard holds its old table." % why.rstrip("."), state=state, output=text)
    result["firmware"] = tools.firmware(p["led"])
    if ktb_tools.same_table(current, wanted):
        finish(False, "The keyboard holds this table already.", state="new")

    result["changed"] = True
    if module._diff:
        lines = tools.differences()
        if lines is None:
            module.warn("KTBDIFF could not compare the keyboard's table with src.")
            lines = []
        elif hidden:
            lines = [ktb_tools.hide_difference(l) for l in lines]
        before, after = ktb_tools.diff_texts(lines, hidden)
        result["differences"] = lines
        result["diff"] = dict(before=before, after=after,
                              before_header="keyboard (%s)" % (p["device"] or tools.port),
                              after_header=shown)
    if module.check_mode:
        finish(False, "The keyboard holds another table: it would be written.", state="old")

    rc, output = tools.safe_write(p["led"])
    state = SAFE_WRITE_STATES.get(rc, "unknown")
    keep_to = backup_path
    if keep_to is None and state == "unknown":
        keep_to = default_backup(src, p["controller_src"])
    kept = keep_backup(module, tools, keep_to) if keep_to else None
    # A keyboard that holds its old table again has not changed, whatever was sent.
    result.update(rc=rc, output=output, state=state, backup_file=kept, changed=state != "old")
    summary = ktb_tools.last_line(output)
    if state == "new":
        finish(False, "New table written and checked.")
    if state == "old" and rc in (1, 2):
        finish(True, "The write could not start (exit %d: %s): nothing was sent, the keyboard "
               "holds its old table." % (rc, summary))
    if state == "old":
        finish(True, "The new table was not written: the keyboard holds its old table (%s)."
               % summary)
    finish(True, "The keyboard's table is unknown: neither table could be checked (exit %d: "
           "%s). The old table is in %s." % (rc, summary, kept or "no file: it was not read"))


if __name__ == "__main__":
    main()
