# -*- coding: utf-8 -*-
# Runs the key-table tools on a till for the modules: where the tools and the keyboard are,
# reading the keyboard's table and its firmware number, turning src into an image, comparing,
# KTBDIFF's differences and the safe write.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import errno
import hashlib
import os
import re
import shutil
import tempfile

MAGIC = b"Halv"
SIZE_FIELD = 6        # the image's 16-bit size field, big-endian
MIN_IMAGE_SIZE = 302  # the download tools refuse anything shorter

# The environment variable that names the device of each port, and the tools' default device.
PORT_ENV = {"cable": "KTBKBD", "COM1": "KTBCOM1", "COM2": "KTBCOM2"}
DEFAULT_DEVICE = {"cable": "/dev/serio_raw0", "COM1": "/dev/ttyS0", "COM2": "/dev/ttyS1"}

# Where get_bin_path looks besides PATH.
SBIN_DIRS = ["/sbin", "/usr/sbin", "/usr/local/sbin"]

# Options every module shares.
CONNECTION_ARGS = dict(
    port=dict(type="str", default="cable", choices=["cable", "COM1", "COM2"]),
    line=dict(type="str", default="9600,O,8,1"),
    device=dict(type="str"),
    bin_dir=dict(type="path"),
)

# Work files, named as the tools form names (upper case, .KTB) so what they write is found.
CURRENT = "CURRENT.KTB"
WANTED = "WANTED.KTB"
SOURCE = "WANTED.KTS"
BACKUP = "BACKUP.KTB"
EEPROM = "EEPROM.BIN"

LEARNED_RE = re.compile(r"Set COM parameters to 'COM\d:([^']*)'")
FIRMWARE_RE = re.compile(r"^[0-9A-F]{4}$")
ERRORS_RE = re.compile(r"^\s*(\d+) error\(s\)", re.MULTILINE)
# A diagnostic's place, what is left of it when contents are hidden.
DIAGNOSTIC_HEAD_RE = re.compile(r"^((?:ERROR|WARNING)[^:]*)")
# The upload tools' report of a read that got nothing at all.
NOTHING_READ_RE = re.compile(r"reading 0 of")


def is_source(path):
    """True when the file at path is no image, so it is compiled; False when it is missing."""
    try:
        with open(path, "rb") as f:
            return not f.read(len(MAGIC)).startswith(MAGIC)
    except (IOError, OSError):
        return False


def image_size(img):
    """The size field of an image."""
    return img[SIZE_FIELD] << 8 | img[SIZE_FIELD + 1]


def same_table(got, want):
    """True when the keyboard gave back `want`: the same bytes after the magic."""
    return len(got) == len(want) and got[len(MAGIC):] == want[len(MAGIC):]


def digest(img):
    return hashlib.sha256(img).hexdigest()


def last_line(text):
    lines = [l.strip() for l in (text or "").splitlines() if l.strip()]
    return lines[-1] if lines else ""


def tool_text(out, err):
    """What a tool printed, as a terminal shows it: backspaces step back over the spinner."""
    lines = []
    for raw in ((out or "") + (err or "")).splitlines():
        cells, at = [], 0
        for ch in raw:
            if ch == "\b":
                at = max(0, at - 1)
                continue
            if at < len(cells):
                cells[at] = ch
            else:
                cells.append(ch)
            at += 1
        lines.append("".join(cells).rstrip())
    return "\n".join(l for l in lines if l)


def split_difference(line):
    """One KTBDIFF line as (before, after); either may be None."""
    head, sep, rest = line.partition(": ")
    if not sep:
        # "Same table; the images differ in their layout.": only the bytes differ.
        return None, line
    if rest.startswith("added "):
        return None, head + ": " + rest[len("added "):]
    if rest.startswith("removed "):
        return head + ": " + rest[len("removed "):], None
    # Contents are quoted with every quote inside written as \x22, so the arrow after a
    # closing quote is the separator.
    at = -1
    if rest.startswith('"'):
        close = rest.find('"', 1)
        if close > 0 and rest.startswith(" -> ", close + 1):
            at = close + 1
    if at < 0:
        at = rest.find(" -> ")
    if at < 0:
        return line, line
    return head + ": " + rest[:at], head + ": " + rest[at + len(" -> "):]


def hide_difference(line):
    """A KTBDIFF line with the key's contents left out: only a line that quotes contents
    carries them, and of such a line the key and what happened to it remain."""
    if '"' not in line:
        return line
    head, rest = line.partition(": ")[::2]
    for word in ("added", "removed"):
        if rest.startswith(word + " "):
            return "%s: %s (contents hidden)" % (head, word)
    return "%s: changed (contents hidden)" % head


def hide_diagnostic(line):
    """A compiler diagnostic without the text that follows its place, which may quote contents."""
    m = DIAGNOSTIC_HEAD_RE.match(line)
    return (m.group(1) + ": (hidden)") if m else "(hidden)"


def diff_texts(lines, hidden=False):
    """KTBDIFF's lines as the before and after texts of a diff."""
    before, after = [], []
    for line in lines:
        if hidden and '"' in line:
            # Both sides marked apart, so the diff still shows the key as changed.
            head = line.partition(": ")[0]
            kind = hide_difference(line).partition(": ")[2]
            if kind.startswith("added"):
                after.append(head + ": (new contents hidden)")
            elif kind.startswith("removed"):
                before.append(head + ": (old contents hidden)")
            else:
                before.append(head + ": (old contents hidden)")
                after.append(head + ": (new contents hidden)")
            continue
        b, a = split_difference(line)
        if b is not None:
            before.append(b)
        if a is not None:
            after.append(a)
    return "".join(l + "\n" for l in before), "".join(l + "\n" for l in after)


class Tools(object):
    """The tools as one module run uses them, in a scratch directory of its own."""

    def __init__(self, module):
        self.module = module
        p = module.params
        self.bin_dir = p.get("bin_dir")
        self.port = p["port"]
        self.line = p["line"]
        self.env = {}
        if p.get("device"):
            self.env[PORT_ENV[self.port]] = p["device"]
        self.device = (p.get("device") or os.environ.get(PORT_ENV[self.port])
                       or DEFAULT_DEVICE[self.port])
        self.work = tempfile.mkdtemp(prefix="ktb-", dir=module.tmpdir)

    def looked_in(self):
        """Where the tools are looked for, as a message names it."""
        if self.bin_dir:
            return "bin_dir %s" % self.bin_dir
        return "PATH %s (and %s)" % (os.environ.get("PATH", ""), ", ".join(SBIN_DIRS))

    def lookup(self, tool):
        """The tool's path in bin_dir or on PATH: (path or None, why it is missing)."""
        if self.bin_dir:
            candidate = os.path.join(self.bin_dir, tool)
            if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
                return candidate, ""
        else:
            found = self.module.get_bin_path(tool, opt_dirs=SBIN_DIRS)
            if found is not None:
                return found, ""
        return None, "%s not found in %s" % (tool, self.looked_in())

    def missing(self, tools):
        """Those of `tools` that are not installed, in their order."""
        return [t for t in tools if self.lookup(t)[0] is None]

    def missing_message(self, missing):
        return "%s not found in %s; install the package ktb or set bin_dir" % (
            ", ".join(missing), self.looked_in())

    def path(self, tool):
        found, why = self.lookup(tool)
        if found is None:
            self.module.fail_json(msg=why + "; install the package ktb or set bin_dir",
                                  state="untouched")
        return found

    def run(self, tool, args):
        """Runs a tool in the scratch directory: (rc, stdout, stderr)."""
        return self.module.run_command([self.path(tool)] + list(args), cwd=self.work,
                                       environ_update=self.env)

    def file(self, name):
        return os.path.join(self.work, name)

    def com_option(self):
        """The /COM option of the port, empty on the cable."""
        if self.port == "cable":
            return []
        return ["/%s:%s" % (self.port, self.line)]

    def note_learned(self, out):
        """After a run that learned the serial format: keep it for the next exchange."""
        m = LEARNED_RE.search(out or "")
        if m and self.port != "cable":
            self.line = m.group(1)

    def read_keyboard(self, led=False):
        """Reads the keyboard's table: (image bytes or None, message). KTBREAD reads on the
        plain carrier; with `led` on the cable KBREAD reads, whose command travels in LED
        commands as the LED build writes. A table that is not whole counts as not read."""
        if led and self.port == "cable":
            rc, out, err = self.run("KBREAD", [CURRENT])
            tool = "KBREAD"
        else:
            rc, out, err = self.run("KTBREAD", self.com_option() + [CURRENT])
            tool = "KTBREAD"
            self.note_learned(out)
        text = tool_text(out, err)
        path = self.find(CURRENT)
        if rc != 0 or path is None:
            return None, text, self.read_failure(tool, rc, text)
        with open(path, "rb") as f:
            img = f.read()
        if len(img) < MIN_IMAGE_SIZE or not img.startswith(MAGIC) or image_size(img) != len(img):
            return None, text, ("old", "%s: the table arrived incomplete (%d bytes): %s" % (
                tool, len(img), text))
        return img, text, None

    def read_failure(self, tool, rc, text):
        """Why a read got no table, as (state, message): `untouched` when the device could not
        be opened (nothing reached the keyboard, and what it holds is not known), else `old`."""
        m = re.search(re.escape(self.device) + r": ([^\n]+)", text)
        if m or not os.path.exists(self.device):
            reason = m.group(1).strip() if m else os.strerror(errno.ENOENT)
            return "untouched", "cannot open %s: %s" % (self.device, reason)
        if NOTHING_READ_RE.search(text):
            if self.port == "cable":
                return "old", "no answer from the keyboard at %s" % self.device
            if self.line.strip() in ("?", "*"):
                return "old", "no answer at any serial format (%s exit %d)" % (tool, rc)
            return "old", "no answer at %s; try line: '?'" % self.line
        return "old", "%s exit %d: %s" % (tool, rc, text)

    def firmware(self, led=False):
        """The keyboard's firmware number from KBSEND --firmware, four hex digits as the editor
        shows it; with `led` on the cable asked in LED commands. None, with a warning, when the
        keyboard gave none: the firmware is a fact to report, never a reason to fail."""
        tool, why = self.lookup("KBSEND")
        if tool is None:
            self.module.warn("%s: firmware unknown." % why)
            return None
        args = ["--firmware"] + self.com_option()
        if led and self.port == "cable":
            args.append("/W")
        rc, out, err = self.module.run_command([tool] + args, cwd=self.work,
                                               environ_update=self.env)
        number = (out or "").strip()
        if rc == 0 and FIRMWARE_RE.match(number):
            return number
        said = "; ".join(tool_text(out, err).splitlines()) or "no output"
        self.module.warn("The keyboard gave no firmware number (KBSEND exit %d: %s): firmware "
                         "unknown." % (rc, said))
        return None

    def read_eeprom(self):
        """Reads the whole EEPROM with KBREAD /@ (cable only): (bytes or None, message)."""
        rc, out, err = self.run("KBREAD", ["/@", EEPROM])
        if rc != 0 or not os.path.exists(self.file(EEPROM)):
            return None, "KBREAD exit %d: %s" % (rc, tool_text(out, err))
        with open(self.file(EEPROM), "rb") as f:
            return f.read(), ""

    def load_src(self, src, shown=None, hidden=False):
        """src as an image in the scratch directory (a source is compiled first):
        (image bytes, compiler warnings). Fails the module on a src that gives no image.
        Messages name the file `shown` (src by default); `hidden` keeps the text of diagnostics,
        which may quote contents, out of the result."""
        shown = shown or src
        fail = self.module.fail_json
        if not os.path.isfile(src):
            fail(msg="src %s does not exist" % shown, state="untouched")
        with open(src, "rb") as f:
            data = f.read()
        warnings = []
        if not data.startswith(MAGIC):
            if src.lower().endswith(".ktb"):
                fail(msg="src %s is no key-table image" % shown, state="untouched")
            shutil.copyfile(src, self.file(SOURCE))
            rc, out, err = self.run("ktbc", [SOURCE])
            text = (out or "") + (err or "")
            m = ERRORS_RE.search(text)
            errors = int(m.group(1)) if m else 0
            diagnostics = [l for l in text.splitlines() if l.startswith(("ERROR", "WARNING"))]
            if hidden:
                diagnostics = [hide_diagnostic(l) for l in diagnostics]
            if rc != 0 or errors > 0:
                why = "%d error(s)" % errors if errors else (
                    "ktbc exit %d" % rc if hidden else last_line(text))
                fail(msg="src %s does not compile: %s" % (shown, why),
                     diagnostics=diagnostics, state="untouched")
            warnings = [l for l in diagnostics if l.startswith("WARNING")]
            image = self.find(WANTED)
            if image is None:
                fail(msg="ktbc wrote no image for %s" % shown, state="untouched")
            with open(image, "rb") as f:
                data = f.read()
            if image != self.file(WANTED):
                os.rename(image, self.file(WANTED))
        else:
            shutil.copyfile(src, self.file(WANTED))
        if len(data) < MIN_IMAGE_SIZE:
            fail(msg="src %s is no key-table image: %d bytes" % (shown, len(data)),
                 state="untouched")
        # The keyboard gives back as many bytes as the size field says: an image of another
        # length would never read back equal, and every run would write it in vain.
        if image_size(data) != len(data):
            fail(msg="src %s: its size field says %d bytes, the image holds %d" % (
                shown, image_size(data), len(data)), state="untouched")
        return data, warnings

    def find(self, name):
        """The file of this name in the scratch directory, found in any case of letters."""
        for entry in os.listdir(self.work):
            if entry.lower() == name.lower():
                return self.file(entry)
        return None

    def differences(self):
        """KTBDIFF's lines from the keyboard's table to the wanted one; None when it failed or
        is missing (only the diff depends on it, so it is no reason to fail)."""
        if self.lookup("KTBDIFF")[0] is None:
            return None
        rc, out, err = self.run("KTBDIFF", [CURRENT, WANTED])
        if rc not in (0, 1):
            return None
        return [l for l in out.splitlines() if not l.startswith(("--- ", "+++ "))]

    def safe_write(self, led):
        """Writes the wanted image with the safe write: (exit code, tool output)."""
        tool = "KTBCOPY-LED" if led else "KTBCOPY"
        rc, out, err = self.run(tool, self.com_option() + ["/S:" + BACKUP, WANTED])
        return rc, tool_text(out, err)
