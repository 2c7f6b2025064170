// The rule table.
#include "compiler/check_rules.h"

#include <array>
#include <cstring>
#include <string>

#include "compiler/messages.h"

namespace ktbc::check {
namespace {

using S = Severity;

// Holds the one table of rules and the three ways into it: the whole list, a search by name and a
// search by compiler message. The order matters: the rules that cannot be silenced come first,
// because run_list_rules prints its second heading at the first one that can, and a rule's
// position is also its index in the SARIF log. The array size must follow the number of entries:
// too many do not compile, while too few leave empty rules at the end. An entry without a message
// belongs to no compiler message and is found by name only.
constexpr std::array<Rule, 39> kRules = {{
    {"unknown-command", S::kError, false, "a statement word holds no statement keyword",
     msg::kUnknownCommand, true},
    {"unknown-keycode", S::kError, false,
     "a key-line position names no key on the keyboard type in force", msg::kUnknownKeycode, true},
    {"unknown-type", S::kError, false, "TYPE names no keyboard type", msg::kUnknownType},
    {"unknown-language", S::kError, false, "LANG names no keyboard language",
     msg::kUnknownLanguage},
    {"unknown-lock", S::kError, false, "the LANG lock field is neither S nor C", msg::kUnknownLock},
    {"unknown-interface", S::kError, false, "INTER names neither AT, PC nor COM",
     msg::kUnknownInterface},
    {"unknown-baudrate", S::kError, false, "a COM baud rate the keyboard does not offer",
     msg::kUnknownBaudrate},
    {"unknown-parity", S::kError, false, "a COM parity other than N, M, E, O or S",
     msg::kUnknownParity},
    {"unknown-datalength", S::kError, false, "COM data bits other than 7 or 8",
     msg::kUnknownDataLength},
    {"zero-duration", S::kError, false, "a SOUND duration of 0; set the volume to 0 instead",
     msg::kDurationZero},
    {"unknown-snd", S::kError, false, "a SND statement word that is neither SNDK nor SNDA",
     msg::kUnknownSndCode, true},
    {"unknown-base", S::kError, false, "BASE is followed by neither H nor Z", msg::kUnknownBase},
    {"wrong-hotkey", S::kError, false, "a hot-key statement word that ends in neither 0 nor 1",
     msg::kWrongHotkeyCode, true},
    {"no-hotchar", S::kError, false, "a hot key's strings hold no key besides Ctrl, Shift, Alt",
     msg::kNoValidHotchar},
    {"unknown-attribute", S::kError, false, "'/' is followed by no attribute letter",
     msg::kUnknownAttribute},
    {"unknown-level", S::kError, false, "'+' or '-' is followed by no level name",
     msg::kUnknownLevel},
    {"unknown-sign", S::kError, false, "a sign other than '/', '+' or '-' before the key strings",
     msg::kUnknownSign},
    {"unknown-parameter", S::kError, false, "a MOD, MSR or PORT field names no parameter",
     msg::kUnknownParameter},
    {"unknown-mod-sign", S::kError, false, "a MOD item starts with neither '+' nor '-'",
     msg::kUnknownModSign},
    {"unknown-rate", S::kError, false, "a typematic rate other than 30, 20, 10 or 2",
     msg::kUnknownRate},
    {"unknown-delay", S::kError, false, "a typematic delay other than 250, 500, 750 or 1000",
     msg::kUnknownDelay},
    {"unknown-speed", S::kError, false, "a slow output speed other than D, F, M, V or S",
     msg::kUnknownSpeed},
    {"unknown-item", S::kError, false, "a key-string item that is no \"text\", #n or %n",
     msg::kUnknownItem},
    {"string-conversion", S::kError, false, "a text the conversion cannot read to its end",
     msg::kStringConversion},
    {"string-too-long", S::kError, false, "a content longer than the 240 bytes a key line holds",
     msg::kStringTooLong},
    {"line-too-long", S::kError, false,
     "a line longer than the 1024 characters a line holds (blanks and comments not counted)",
     msg::kLineTooLong},
    {"foreign-character", S::kError, false,
     "a character of a UTF-8 source that the keyboard's character set lacks",
     msg::kForeignCharacter},
    {"not-utf8", S::kError, false, "bytes of a UTF-8 source that form no character", msg::kNotUtf8},
    {"hex-figure", S::kError, false, "a decimal number holds a hexadecimal figure",
     msg::kUnexpectedHexFigure},
    {rule::kTooLong, S::kError, false, "the image is larger than the keyboard type takes",
     msg::kImageTooLong},
    {rule::kDuplicateLevel, S::kWarning, true,
     "a key and level assigned twice: the later line replaces the earlier one",
     msg::kMultipleAssignment},
    {rule::kModifierText, S::kWarning, true,
     "a text on a Shift, Ctrl or Alt level that the held key turns into other characters"},
    {rule::kPositionModel, S::kWarning, true,
     "a key position read under another TYPE than the last: the key is elsewhere or missing"},
    {rule::kLevelMask, S::kWarning, true,
     "a level value with bits outside its mask (a hot key's -K), which is dropped"},
    {rule::kBytesOnly, S::kWarning, true,
     "a content the editor's key dialog can show only as raw bytes"},
    {rule::kTableSize, S::kError, true,
     "a table larger than the EEPROM of the declared keyboard model"},
    {rule::kHotkeyConflict, S::kWarning, true, "a key content that types one of the hot keys"},
    {rule::kStringLength, S::kWarning, true,
     "a module or interface string longer than the editor's field for it holds"},
    {rule::kUnknownRule, S::kWarning, true, "a ktbc-disable= comment names no rule"},
}};

// A format and the message it was filled into are equal apart from the final newline.
bool same_message(const char* message, std::string_view text) {
    // For the message "Bad\n" n is 4, so the text "Bad" of 3 characters passes the length test and
    // the first three characters are compared. An empty message fails that test, so message[n - 1]
    // is not reached with n at 0.
    const size_t n = std::strlen(message);
    return n == text.size() + 1 && message[n - 1] == '\n' &&
           std::string_view(message, n - 1) == text;
}

}  // namespace

// A view of the table itself, not a copy. It stays valid for the whole run, and pointers to its
// elements can be subtracted to get an index, as Report does.
std::span<const Rule> rules() {
    return kRules;
}

// The name must match exactly, capitals included. The result points into the table, so nobody has
// to free it, and it is null for an unknown name, which callers have to test for.
const Rule* find_rule(std::string_view name) {
    for (const Rule& r : kRules)
        if (r.name == name) return &r;
    return nullptr;
}

// Gives a compiler message its rule. `format` must not be null, since strcmp reads it. Each entry
// is tried by format and then by text before the next one, so the first entry that fits either way
// wins.
const Rule* rule_of_message(const char* format, std::string_view text) {
    for (const Rule& r : kRules) {
        // strcmp must not be given a null pointer, and the rules the checker finds by itself have
        // no message to compare.
        if (r.message == nullptr) continue;
        // Compares the characters and not the addresses, so a copy of the format is recognised
        // too.
        if (std::strcmp(r.message, format) == 0) return &r;
        // Finds a message that came under another format, for instance as finished text through
        // "%s". This works for messages without fields to fill in; one with a filled field no
        // longer equals its table entry and has to be found by its format.
        if (same_message(r.message, text)) return &r;
    }
    // The '%' byte form of a content that grew too long.
    if (std::strcmp(format, msg::kByteTooLong) == 0) return find_rule("string-too-long");
    // No entry fits. check_fuzzer.cc traps on a diagnostic whose rule is null, so a new compiler
    // message that reaches the checker needs an entry in the table or a case like the one above.
    return nullptr;
}

}  // namespace ktbc::check
