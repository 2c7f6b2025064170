// What --help prints for each transfer and table tool: usage first, the options in plain
// words, the default serial format, examples and the man page. The short /? texts and the
// usage lines that follow a bad option stay beside each tool.
#pragma once

namespace tools::help {

// The keyboard's connection, alike for every transfer tool.
#define KTB_HELP_KEYBOARD                                                                     \
    "The keyboard: on the cable named by KTBKBD, or with /COM1 or /COM2 on the serial port\n" \
    "named by KTBCOM1 or KTBCOM2. The serial format is rate,parity,data bits,stop bits;\n"    \
    "fields left out are the default 9600,O,8,1 (odd parity), and ? learns the format.\n"

// run_download_tool() hands this text to start_tool() before parse() looks at the arguments, while
// /? and /H are answered in parse() from the separate kKbcopyHelp, so a changed option has to be
// edited in both places. FILE.BAK stands for the name with its extension replaced, not lengthened:
// run_download_tool() cuts at the last dot, so till.ktb is backed up to till.BAK. A backup that
// names FILE itself, or something that is no regular file, is refused before anything is sent.
inline constexpr const char* kKbcopy =
    "Usage: KBCOPY [/X] [/W] [/S[:BACKUP]] [/COM1|/COM2[:FORMAT]] FILE\n"
    "Writes the key table in FILE (.KTB added when it has no extension) into the keyboard.\n"
    "\n"
    "Options:\n"
    "  /X              end the data with a checksum the keyboard tests\n"
    "  /W              wrap every command in LED commands (for a layer passing only those)\n"
    "  /S[:BACKUP]     safe write: keep the keyboard's table in BACKUP (default FILE.BAK),\n"
    "                  read the new one back and restore the backup when it differs\n"
    "  /COM1, /COM2    use a serial port instead of the cable\n"
    "  /? /H           the short help;  /V  the version line\n"
    "  --help          this help;  --version  the version\n"
    "\n" KTB_HELP_KEYBOARD
    "\n"
    "Examples:\n"
    "  KBCOPY till.ktb                      write over the cable\n"
    "  KBCOPY /COM1:9600,O,8,1 /S till.ktb  write on COM1, keeping the old table\n"
    "  KBCOPY /COM1:? till.ktb              learn the serial format first\n"
    "\n"
    "See man KBCOPY.\n";

// Both parameters must be string literals, because the text is built by joining adjacent literals;
// a const char* variable would not compile. The preprocessor does not replace names inside quotes,
// which is why the literals are broken off around each use of name. what lands between "keyboard"
// and the full stop, so it has to bring its own comma or line break. /W and /V are left out since
// parse() takes them only for KBCOPY and warns of them as ignored here. Every line but the last
// needs its backslash.
#define KTB_HELP_KTBCOPY(name, what)                                                            \
    "Usage: " name                                                                              \
    " [/X] [/S[:BACKUP]] [/COM1|/COM2[:FORMAT]] FILE\n"                                         \
    "Writes the key table in FILE (.KTB added when it has no extension) into the keyboard" what \
    ".\n"                                                                                       \
    "\n"                                                                                        \
    "Options:\n"                                                                                \
    "  /X              end the data with a checksum the keyboard tests\n"                       \
    "  /S[:BACKUP]     safe write: keep the keyboard's table in BACKUP (default FILE.BAK),\n"   \
    "                  read the new one back and restore the backup when it differs\n"          \
    "  /COM1, /COM2    use a serial port instead of the cable\n"                                \
    "  /? /H           the short help\n"                                                        \
    "  --help          this help;  --version  the version\n"                                    \
    "\n" KTB_HELP_KEYBOARD                                                                      \
    "\n"                                                                                        \
    "Examples:\n"                                                                               \
    "  " name                                                                                   \
    " till.ktb\n"                                                                               \
    "  " name                                                                                   \
    " /COM1:9600,O,8,1 /X till.ktb\n"                                                           \
    "  " name                                                                                   \
    " /S:old.ktb till.ktb\n"                                                                    \
    "\n"                                                                                        \
    "See man " name ".\n"

// The empty second argument adds nothing, so the sentence ends "into the keyboard."
// KTB_HELP_KEYBOARD is expanded here, at the use, and not where the macro above was defined, so it
// must still be defined at this point.
inline constexpr const char* kKtbcopy = KTB_HELP_KTBCOPY("KTBCOPY", "");
// The argument starts with a comma and a line break, giving "into the keyboard," and then "every
// byte carried in LED commands." on a line of its own, which keeps the long first line from
// growing. Another text built from this macro has to stand before the #undef that follows.
inline constexpr const char* kKtbcopyLed =
    KTB_HELP_KTBCOPY("KTBCOPY-LED", ",\nevery byte carried in LED commands");
#undef KTB_HELP_KTBCOPY

// There is no /X or /S here, as those belong to writing the table. The added extension shows in
// the round-trip test: it passes back_ plus a lower-case example name and finds the result under
// the upper-case name with .KTB, so on a case-sensitive file system a new file may not be spelled
// as typed.
inline constexpr const char* kKtbread =
    "Usage: KTBREAD [/COM1|/COM2[:FORMAT]] FILE\n"
    "Reads the keyboard's key table into FILE (.KTB added when it has no extension).\n"
    "\n"
    "Options:\n"
    "  /COM1, /COM2    use a serial port instead of the cable\n"
    "  /? /H           the short help\n"
    "  --help          this help;  --version  the version\n"
    "\n" KTB_HELP_KEYBOARD
    "\n"
    "Examples:\n"
    "  KTBREAD backup.ktb\n"
    "  KTBREAD /COM1:9600,O,8,1 backup.ktb\n"
    "  KTBREAD /COM2:? backup.ktb\n"
    "\n"
    "See man KTBREAD.\n";

// The place of /@ matters, since it changes only the files after it. In the second example
// table.ktb gets just the key table and eeprom.ktb the whole EEPROM, 8192 bytes in the transfer
// test. The keyboard paragraph is written out here because KTB_HELP_KEYBOARD would offer serial
// ports this tool does not have.
inline constexpr const char* kKbread =
    "Usage: KBREAD [/@] FILE...\n"
    "Reads the keyboard's key table over the cable into each FILE (.KTB added when it has\n"
    "no extension); after /@ each FILE gets the whole EEPROM, its checksum tested.\n"
    "\n"
    "Options:\n"
    "  /@              the files after it get EEPROM dumps\n"
    "  /? /H           the short help\n"
    "  --help          this help;  --version  the version\n"
    "\n"
    "The keyboard: on the cable named by KTBKBD (KBREAD has no serial port).\n"
    "\n"
    "Examples:\n"
    "  KBREAD backup.ktb\n"
    "  KBREAD table.ktb /@ eeprom.ktb\n"
    "\n"
    "See man KBREAD.\n";

// /W depends on its position too: bytes before it travel plain. S can mark a word of characters
// without ambiguity because it is no hexadecimal digit. In the first example ED is the standard
// set-LEDs command and 07 is binary 111, one bit for each of the three lock lights. The shared
// paragraph also describes serial ports, but here they go with --firmware only, as the option line
// says.
inline constexpr const char* kKbsend =
    "Usage: KBSEND [/W] BYTE...\n"
    "       KBSEND --firmware [/W] [/COM1|/COM2[:FORMAT]]\n"
    "Sends bytes, each in hexadecimal, to the keyboard on the cable, for trying out commands;\n"
    "a word starting with S sends its further characters. --firmware prints the keyboard's\n"
    "firmware number as four hexadecimal digits (exit 3 when it gives no identification).\n"
    "\n"
    "Options:\n"
    "  /W              the bytes after it travel in LED commands\n"
    "  /COM1, /COM2    with --firmware: ask on a serial port instead of the cable\n"
    "  /? /H           the short help\n"
    "  --help          this help;  --version  the version\n"
    "\n" KTB_HELP_KEYBOARD
    "\n"
    "Examples:\n"
    "  KBSEND ED 07          switch the keyboard's three LEDs on\n"
    "  KBSEND --firmware\n"
    "  KBSEND --firmware /COM1:9600,O,8,1\n"
    "\n"
    "See man KBSEND.\n";

// This tool works on files alone, so the shared keyboard paragraph is left out. OUT is required
// for -s, -n and -l, but optional for the two drawing forms, which then write to standard output.
// The indented line about OUT.SVG below --paper therefore belongs to --svg and --legends, not to
// the paper size. Legend pages after the first get a number before the extension: caps.svg is
// followed by caps-2.svg.
inline constexpr const char* kKtbinfo =
    "Usage: KTBINFO FILE\n"
    "       KTBINFO -s IN OUT\n"
    "       KTBINFO -n MODEL OUT\n"
    "       KTBINFO -l IN OUT\n"
    "       KTBINFO --svg TABLE [OUT.SVG]\n"
    "       KTBINFO --legends TABLE [OUT.SVG] [--key-mm N] [--paper a4|letter]\n"
    "Shows a key table as the editor loads it, or saves, creates or lists one as it does;\n"
    "draws it as SVG.\n"
    "\n"
    "Options:\n"
    "  FILE            print the table in FILE: model, language, keys and their contents\n"
    "  -s IN OUT       load IN and save it again as the editor does\n"
    "  -n MODEL OUT    create a new table for model 0-9 and save it\n"
    "  -l IN OUT       write the KTS listing of IN to OUT, as the editor's List, KTS-File\n"
    "  --svg TABLE     draw the keyboard of TABLE (.KTB or .KTS) with every key's texts\n"
    "  --legends TABLE legend sheets to print: a square per assigned key, one SVG per page\n"
    "                  (OUT.SVG, then OUT-2.SVG, ...)\n"
    "  --key-mm N      squares of N mm (5-100, default 18)\n"
    "  --paper P       a4 (default) or letter\n"
    "                  OUT.SVG absent or -: standard output\n"
    "  --help          this help;  --version  the version\n"
    "\n"
    "Examples:\n"
    "  KTBINFO till.ktb\n"
    "  KTBINFO -l till.ktb till-listing.kts\n"
    "  KTBINFO -n 3 empty.ktb\n"
    "  KTBINFO --svg till.kts till.svg\n"
    "  KTBINFO --legends till.ktb caps.svg --key-mm 15 --paper letter\n"
    "\n"
    "See man KTBINFO.\n";

// The exit status is what scripts build on, so its three values must stay apart, as with diff. The
// || in the second example fires on any status but 0, so it also prints "changed" after an error;
// a script that must tell 1 from 2 has to test the status itself. The order of A and B counts with
// --svg, where B is the keyboard drawn and A only the table it is measured against.
inline constexpr const char* kKtbdiff =
    "Usage: KTBDIFF [--quiet] A B\n"
    "       KTBDIFF --svg A B [OUT.SVG]\n"
    "Compares two key tables key by key, each an image (.KTB) or a source (.KTS).\n"
    "Exit status 0 when they are equal, 1 when they differ, 2 on an error.\n"
    "\n"
    "Options:\n"
    "  --quiet, -q     print nothing; the exit status tells\n"
    "  --svg           draw the keyboard of B, the keys that differ from A marked, and the\n"
    "                  differences under it, to OUT.SVG (absent or -: standard output)\n"
    "  --help          this help;  --version  the version\n"
    "\n"
    "Examples:\n"
    "  KTBDIFF till.kts till.ktb\n"
    "  KTBDIFF --quiet old.ktb new.ktb || echo changed\n"
    "  KTBDIFF --svg old.ktb new.ktb changes.svg\n"
    "\n"
    "See man KTBDIFF.\n";

#undef KTB_HELP_KEYBOARD

}  // namespace tools::help
