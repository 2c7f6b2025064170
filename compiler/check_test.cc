// The source checker on small sources: each rule fires, stays quiet, is silenced by a comment
// and is switched off for the run; compiler messages keep their words and get their places.
#include "compiler/check_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile_text.h"
#include "core/key_position.h"
#include "keytext/text_to_content.h"

using namespace keytext;

namespace ktbc::check {
namespace {

// Both check() and size_of() compile with these conversions, so a size measured through
// compile_text also holds for the table the checker sees.
Converter converter() {
    Converter c;
    c.scan_codes = text_to_scan_codes;
    c.characters = ascii_string_to_bin;
    return c;
}

// "LINE:COLUMN: severity: message [rule]" for each diagnostic and note.
std::vector<std::string> check(const std::string& source, std::vector<std::string> off = {}) {
    // The names in `off` switch rules off for the whole run, which drops the diagnostics of a
    // silenceable rule on whatever line they fall.
    CheckOptions options;
    for (const std::string& rule : off) options.disabled.insert(rule);
    std::vector<std::string> lines;
    for (const Diagnostic& d : check_source(source, converter(), options)) {
        // Any severity other than kError prints as "warning", kNote included.
        const char* severity = d.severity == Severity::kError ? "error" : "warning";
        // The rule name is read through the pointer unchecked, so a source given to this helper
        // must not raise a diagnostic without a rule. The checker leaves the pointer null when a
        // compiler message matches no rule.
        lines.push_back(std::to_string(d.at.line) + ":" + std::to_string(d.at.column) + ": " +
                        severity + ": " + d.message + " [" + std::string(d.rule->name) + "]");
        for (const Note& n : d.notes)
            lines.push_back(std::to_string(n.at.line) + ":" + std::to_string(n.at.column) +
                            ": note: " + std::string(n.message) + " [" + std::string(d.rule->name) +
                            "]");
    }
    return lines;
}

using Lines = std::vector<std::string>;

// One row drives four checks. `rule` has to be the name that `fires` raises, because switching off
// that one name must leave no output at all.
struct RuleCase {
    const char* rule;
    std::string fires;     // a source where the rule fires
    Lines expected;        // what it reports there
    std::string quiet;     // a source where it does not
    std::string silenced;  // the firing source with a comment that silences it
};

// A source under `type` (a TYPE code, or none for the default Birch) of `lines` key lines on
// the type's keys, each a record of 13 function keys: 26 content bytes, 32 image bytes.
std::string big_table(const std::string& type, int type_index, int lines) {
    std::vector<std::string> names;
    // Key numbers without a position on this type come back with an empty name and are skipped, so
    // the number of usable keys depends on `type_index`.
    for (int key = 0; key < 128; ++key) {
        const keypos::Name name = keypos::name_of(type_index, key);
        if (name[0] != 0) names.emplace_back(name.data());
    }
    std::string s = type.empty() ? "" : "TYPE " + type + "\n";
    const char* levels[] = {"", "+L", "-L", "+SL"};  // levels that hold no key down
    for (int n = 0; n < lines; ++n) {
        // The remainder walks the keys and the quotient moves to the next level after each full
        // pass: with 100 names, n = 250 gives key 50 at "-L". No pair of key and level repeats,
        // since a repeated one would replace a record instead of enlarging the image. `lines` must
        // not exceed four times the number of names, or `levels` is read past its end.
        s += names[n % names.size()] + levels[n / names.size()] +
             ": \"{F1}{F2}{F3}{F4}{F5}{F6}{F7}{F8}{F9}{F10}{F1}{F2}{F3}\"\n";
    }
    return s;
}
constexpr int kEmptyImage = 317;  // header, block 1 and block 2
// The 26 content bytes plus 6 more for the record. Another key text in big_table changes this
// number and with it the sizes expected in both tests.
constexpr int kRecordBytes = 32;

// Gives 0 when the table does not fit its type, because compile_text then clears the image.
int size_of(const std::string& source) {
    return static_cast<int>(compile_text(source, converter()).image.size());
}

TEST(CheckRules, EachRuleFiresStaysQuietAndIsSilenced) {
    const std::string hazel = big_table("HAZ", 7, 200);
    const int hazel_size = kEmptyImage + 200 * kRecordBytes;
    // The expected table-size text is built from this size, 317 + 200 * 32 = 6717, which is 317
    // over 6400. A nonzero result also shows that the compiler itself accepts the table, so
    // too-long stays out of the output.
    ASSERT_EQ(size_of(hazel), hazel_size);
    // Each tab counts as 5 characters in the expected message: 50 make 250, and the quiet source
    // drops two to land exactly on 240.
    std::string tabs(50, '\t');

    // A silencing comment works on the line where the diagnostic is placed, so for position-model
    // it stands beside the key and not beside TYPE. In the last row, unknown-rule silences the
    // report about the name before it, because a line's comment is read in full before its
    // diagnostics are handed on.
    const std::vector<RuleCase> cases = {
        {"modifier-text",
         "A01+S: \"100%\"\n",
         {"1:8: warning: the held Shift changes what this text types: \"!))%\" [modifier-text]"},
         "A01+S: \"A\"\nA02+C: \"abc\"\nA03+S: \"{F1}x\"\nA04+A: \"{F5}\"\n",
         "A01+S: \"100%\" ! ktbc-disable=modifier-text\n"},
        {"modifier-text",
         "BASE H\nA01+C: %1C %9C \"ab\"\n",
         {"2:8: warning: the held Ctrl changes what this text types: \"{Ctrl+Return+a+b}\" "
          "[modifier-text]"},
         "BASE H\nA01: %1C %9C \"ab\"\n",
         "BASE H\nA01+C: %1C %9C \"ab\" ! after the Enter: ktbc-disable=modifier-text\n"},
        {"duplicate-level",
         "A01: \"a\"\nA01: \"b\"\n",
         {"2:1: warning: multiple keyassignment (first on line 1) [duplicate-level]",
          "1:1: note: first assignment of this key and level [duplicate-level]"},
         "A01: \"a\"\nA01+S: \"B\"\nA01/S: \"c\"\n",
         "A01: \"a\"\nA01: \"b\" ! ktbc-disable=duplicate-level\n"},
        {"position-model",
         "H01: \"x\"\nTYPE IVY\n",
         {"1:1: warning: 'H01' was read as a Birch position; the Ivy keyboard (TYPE on line 2) "
          "has no such key, the editor cannot reach it [position-model]"},
         "TYPE ELM\nB01: \"x\"\n",
         "H01: \"x\" !ktbc-disable=position-model\nTYPE IVY\n"},
        {"position-model",
         "B01: \"x\"\nTYPE ELM\n",
         {"1:1: warning: 'B01' was read as a Birch position; on the Elm keyboard (TYPE on line "
          "2) this key is A17 [position-model]"},
         "B01: \"x\"\nTYPE GUM\n",
         "B01: \"x\" ! ktbc-disable=position-model\nTYPE ELM\n"},
        {"level-mask",
         "HK0 -K: \"{F12}\"\n",
         {"1:1: warning: level value 80h has bits outside its mask 00h: a hot key never tests "
          "the key event, so -K is dropped [level-mask]"},
         "HK0 +K: \"{F12}\"\nA01-K: \"x\"\n",
         "HK0 -K: \"{F12}\" ! ktbc-disable=level-mask\n"},
        {"bytes-only",
         "A01: \"{\\x9C}\"\n",
         {"1:6: warning: the key dialog can show this content only as bytes: no text gives it "
          "back [bytes-only]"},
         "A01: \"{\\x1C}{\\x9C}\"\nA02/C: \"{CTRL+A}\"\nA03/M: \"{SHIFT}\"\n",
         "A01: \"{\\x9C}\" ! ktbc-disable=bytes-only\n"},
        {"table-size",
         hazel,
         {"1:1: error: the table is " + std::to_string(hazel_size) +
          " bytes; a Hazel keyboard holds 6400 (" + std::to_string(hazel_size - 6400) +
          " bytes over) [table-size]"},
         "TYPE DOG" + hazel.substr(hazel.find('\n')),
         "TYPE HAZ ! ktbc-disable=table-size" + hazel.substr(hazel.find('\n'))},
        {"hotkey-conflict",
         "HK1: \"{CTRL+F12}\"\nA01: \"{CTRL+F12}\"\n",
         {"2:6: warning: this content types hot key 1 (line 1) [hotkey-conflict]",
          "1:1: note: hot key 1 is set here [hotkey-conflict]"},
         "HK1: \"{CTRL+F12}\"\nA01: \"{F12}\"\nA02: \"{SHIFT+F12}\"\n",
         "HK1: \"{CTRL+F12}\"\nA01: \"{CTRL+F12}\" ! ktbc-disable=hotkey-conflict\n"},
        {"hotkey-conflict",
         "A01: \"{SYS}\"\n",
         {"1:6: warning: this content types hot key 0 (the default) [hotkey-conflict]"},
         "HK0: \"{F11}\"\nA01: \"{SYS}\"\nA02+C: \"{SYS}\"\n",
         "A01: \"{SYS}\" ! ktbc-disable=hotkey-conflict\n"},
        {"string-length",
         "PORT 96,\"^A^B^C^D^E^F^G^H^I^J^K^L^M^N^O^P^Q^R^S^T^U\"\n",
         {"1:9: warning: the init string is 42 characters in caret notation; the bar-code "
          "interface setup holds 40 (2 over) [string-length]"},
         "PORT 96,\"^A^B^C^D^E^F^G^H^I^J^K^L^M^N^O^P^Q^R^S^T\"\n",
         "PORT 96,\"^A^B^C^D^E^F^G^H^I^J^K^L^M^N^O^P^Q^R^S^T^U\" ! ktbc-disable=string-length\n"},
        {"string-length",
         "MSR \"" + tabs + "\"\n",
         {"1:5: warning: the bad-read string is 250 characters as the editor shows it; its field "
          "holds 240 (10 over) [string-length]"},
         "MSR \"" + tabs.substr(2) + "\"\n",
         "MSR \"" + tabs + "\" ! ktbc-disable=string-length\n"},
        {"unknown-rule",
         "A01: \"a\" ! ktbc-disable=no-such-rule\n",
         {"1:25: warning: 'no-such-rule' names no rule a comment can silence [unknown-rule]"},
         "A01: \"a\" ! ktbc-disable=bytes-only, modifier-text\n",
         "A01: \"a\" ! ktbc-disable=no-such-rule,unknown-rule\n"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // The whole output is compared, so a second rule firing on the same source fails the case
        // too.
        EXPECT_EQ(check(c.fires), c.expected);
        EXPECT_EQ(check(c.quiet), Lines{});
        EXPECT_EQ(check(c.silenced), Lines{});
        // Notes vanish with their diagnostic, so the cases with notes also end up empty.
        EXPECT_EQ(check(c.fires, {c.rule}), Lines{});
    }
}

TEST(CheckRules, CompilerMessagesKeepTheirWordsAndGetTheirPlaces) {
    const std::string big = big_table("", 1, 320);
    ASSERT_EQ(size_of(big), 0);  // does not fit the 8000 bytes of the type
    // 317 + 320 * 32 = 10557 bytes. The limit in the message is 7995, the capacity of 8000 less
    // the 5 bytes kept free, which leaves 2562 over.
    const int size = kEmptyImage + 320 * kRecordBytes;
    // Columns count from 1 and may lie just past the end: "RATE 10" has 7 characters, and its
    // empty field is reported at column 8.
    struct Case {
        std::string source;
        Lines expected;
    } cases[] = {
        {"FOO\n", {"1:1: error: 'FOO' unknown command [unknown-command]"}},
        {"  TYPE XYZ\n", {"1:8: error: 'XYZ' unknown type [unknown-type]"}},
        {"A01: \"a\" Q\n", {"1:10: error: 'Q' unknown sign. '\"#%' expected [unknown-item]"}},
        {"A01/X: \"a\"\n", {"1:4: error: '/X:\"a\"' unknown attribut [unknown-attribute]"}},
        {"A01: \"{XYZ}\"\n", {"1:6: error: '{XYZ}' stringconversion [string-conversion]"}},
        {"Z99: \"a\"\n", {"1:1: error: 'Z99' unknown keycode [unknown-keycode]"}},
        {"RATE 10\n", {"1:8: error: '' unknown delay code [unknown-delay]"}},
        // A string left open takes in the next physical line: places stay physical.
        {"A01: \"ab\ncd\" Q\nFOO\n",
         {"2:5: error: 'Q' unknown sign. '\"#%' expected [unknown-item]",
          "3:1: error: 'FOO' unknown command [unknown-command]"}},
        // Compiler errors cannot be silenced.
        {"FOO ! ktbc-disable=unknown-command\n",
         {"1:1: error: 'FOO' unknown command [unknown-command]",
          "1:20: warning: 'unknown-command' names no rule a comment can silence [unknown-rule]"}},
        {big,
         {"1:1: error: ktb-file to long (" + std::to_string(size) +
          " bytes, the type takes 7995: " + std::to_string(size - 7995) + " over) [too-long]"}},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because the source of the last case is 320 lines long.
        SCOPED_TRACE(c.source.substr(0, 40));
        EXPECT_EQ(check(c.source), c.expected);
    }
}

TEST(CheckRules, DiagnosticsComeInSourceOrder) {
    EXPECT_EQ(check("B01: \"x\"\nA01+S: \"1\"\nFOO\nTYPE ELM\n"),
              (Lines{"1:1: warning: 'B01' was read as a Birch position; on the Elm keyboard (TYPE "
                     "on line 4) this key is A17 [position-model]",
                     "2:8: warning: the held Shift changes what this text types: \"!\" "
                     "[modifier-text]",
                     "3:1: error: 'FOO' unknown command [unknown-command]"}));
}

}  // namespace
}  // namespace ktbc::check
