// Input fields: the type checks, date arithmetic, case conversion and the editing keys.
#include "tui/field_editor.h"

#include "platform/bios_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"

#include "testing/tui_fixture.h"
#include "testing/tui_keys.h"
#include "tui/help.h"
#include "tui/keys.h"

namespace tui {
namespace {

// The type checks on a working text: accepted or refused, and the reformatted text.
struct CheckCase {
    // The raw type number. Types 9 and 10 have help texts of their own, as the end of the loop
    // shows.
    uint8_t type;
    uint8_t length;
    // Goes into `FieldRecord::single`; 99 asks for as many decimals as fit.
    uint8_t decimals;
    uint16_t flags;
    // The mask for type 8, the set of permitted characters for type 0, null where the type needs
    // nothing.
    const char* extra;
    const char* input;
    bool ok;
    const char* stored;  // null: not compared
};

class CheckTest : public TuiTest {};

// Calls the check directly on a hand-made state, with no key script and no editor loop, so each
// row shows the effect of the type check alone.
TEST_F(CheckTest, TypeChecksAndReformatting) {
    char mask[] = "NN-AA";
    // Refused rows have no stored text. Some differ from an accepted row in a single point, to pin
    // a limit: "999" fills the three usable cells of length 4 and "9999" does not, and the set "01
    // " takes the blank in "10 1" that the set "01" refuses.
    const CheckCase cases[] = {
        {1, 10, 2, 0, nullptr, "3,5*2", true, "      7,00"},
        {1, 10, 2, kFlPoint, nullptr, "3.5*2", true, "      7.00"},
        {1, 10, 2, 0, nullptr, "-1", false, nullptr},
        {1, 10, 2, 0, nullptr, "1/0", false, nullptr},
        {1, 10, 2, 0, nullptr, "", false, nullptr},
        {1, 10, 2, kFlBlankOk, nullptr, "", true, "          "},
        {1, 10, 2, 0, nullptr, "12x", false, nullptr},
        {2, 8, 0, 0, nullptr, "2.5", false, nullptr},
        {2, 8, 0, 0, nullptr, "-12", true, "     -12"},
        {2, 8, 0, 0, nullptr, "10 - 15", true, "      -5"},
        {1, 10, 99, 0, nullptr, "1,250", true, "      1,25"},
        {1, 10, 99, 0, nullptr, "3,000", true, "         3"},
        {1, 4, 0, 0, nullptr, "999", true, " 999"},
        {1, 4, 0, 0, nullptr, "9999", false, nullptr},  // must fit into length - 1
        {1, 8, 2, 0, nullptr, ",5", true, "    0,50"},
        {5, 8, 0, 0, nullptr, "7:5", true, "07:05:00"},
        {5, 8, 0, 0, nullptr, "23.59.59", true, "23:59:59"},
        {5, 8, 0, 0, nullptr, "24:00:00", false, nullptr},
        {5, 8, 0, 0, nullptr, "12:60", false, nullptr},
        {5, 8, 0, 0, nullptr, "100", false, nullptr},
        {6, 8, 0, 0, nullptr, "29.2.80", true, "29.02.80"},
        {6, 8, 0, 0, nullptr, "29.02.81", false, nullptr},
        {6, 8, 0, 0, nullptr, "31 4 99", false, nullptr},
        {6, 8, 0, 0, nullptr, "1/1/0", true, "01.01.00"},
        {8, 5, 0, 0, mask, "12-ab", true, "12-ab"},
        {8, 5, 0, 0, mask, "1a-ab", false, nullptr},
        {8, 5, 0, 0, mask, "12x\x84\x8E", false, nullptr},
        {8, 5, 0, 0, mask, "12-\x84\x8E", true, nullptr},
        {4, 14, 0, 0, nullptr, "ABCDEFGHI.TXT", false, nullptr},
        {4, 14, 0, 0, nullptr, "A.B.C", false, nullptr},
        {4, 14, 0, 0, nullptr, "C:NAME.EXT", true, nullptr},
        {4, 14, 0, 0, nullptr, "NAME.EXTX", false, nullptr},
        {4, 14, 0, 0, nullptr, "DIR\\NAME", false, nullptr},
        {4, 14, 0, 0, nullptr, "*.TXT", false, nullptr},
        {4, 14, 0, kFlWildcards, nullptr, "*.TXT", true, nullptr},
        {4, 14, 0, 0, nullptr, "K\x84SE.\xA4", true, nullptr},
        {3, 3, 0, 0, nullptr, "Ja", true, nullptr},
        {3, 3, 0, 0, nullptr, "x", false, nullptr},
        {9, 6, 0, 0, nullptr, "0a F1", true, nullptr},
        {9, 6, 0, 0, nullptr, "0g", false, nullptr},
        {0, 4, 0, 0, const_cast<char*>("01 "), "10 1", true, nullptr},
        {0, 4, 0, 0, const_cast<char*>("01"), "10 1", false, nullptr},
        {10, 20, 0, 0, nullptr, "ab{Enter}", true, nullptr},
        {10, 20, 0, 0, nullptr, "{NoSuchKey}", false, nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.input);
        FieldEditState st;
        st.field.type = c.type;
        st.field.length = c.length;
        st.field.single = c.decimals;
        st.field.flags = c.flags;
        st.field.extra = const_cast<char*>(c.extra);
        st.work = c.input;
        // The checks expect the blank padding an edited field has. The number check uses the
        // field's length for its layout while others go by the size of `work`, so the two must
        // agree.
        st.work.resize(c.length, ' ');
        // Cleared for each row; otherwise the pointer left by an earlier refusal could satisfy the
        // comparison below.
        help_reference = nullptr;
        EXPECT_EQ(check_field_text(st), c.ok ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(st.work, c.stored);
        }
        if (!c.ok) {
            EXPECT_EQ(help_reference, get_help_text(c.type == 9    ? 2002
                                                    : c.type == 10 ? 2003
                                                                   : 2001));
        }
    }
}

TEST_F(CheckTest, RefusalPutsTheCursorOnTheOffendingCharacter) {
    char mask[] = "NN-AA";
    FieldEditState st;
    st.field.type = kFieldMasked;
    st.field.length = 5;
    st.field.extra = mask;
    // Cell 4 holds a digit where the mask wants a letter, and the four cells before it are valid.
    // The cursor starts at 0, so a 4 can only come from the check.
    st.work = "12-a1";
    st.cursor = 0;
    EXPECT_EQ(check_field_text(st), 0);
    EXPECT_EQ(st.cursor, 4);
}

TEST(DateArithmetic, ArithmeticWeekdaysAndInvalidDates) {
    struct Case {
        const char* in;
        int16_t days;
        // The weekday of the new date, 0 for Monday, or -1 when the date is refused.
        int32_t result;
        const char* out;
    };
    // The first row crosses from yy 99 to 00: 1 January 2000 is day 7306, and 7306 % 7 is 5. The
    // last row is a valid date whose successor lies outside the two-digit range, so it is refused
    // and the text must stay.
    const Case cases[] = {
        {"31.12.99", 1, 5, "01.01.00"},   // a Saturday
        {"01.01.80", 0, 1, "01.01.80"},   // a Tuesday
        {"28.02.80", 1, 4, "29.02.80"},   // leap year
        {"01.03.00", -1, 1, "29.02.00"},  // 2000 is a leap year
        {"29.02.81", 0, -1, "29.02.81"},  // invalid: unchanged
        {"32.01.80", 0, -1, "32.01.80"}, {"01.13.80", 0, -1, "01.13.80"},
        {"1.1.80", 0, -1, "1.1.80"},     {"31.12.79", 1, -1, "31.12.79"},  // would leave 2079
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // A writable copy, because the function rewrites its text in place.
        char text[12];
        std::strcpy(text, c.in);
        EXPECT_EQ(add_days_to_date(text, c.days), c.result);
        EXPECT_STREQ(text, c.out);
    }
    // The two conversions must undo each other. The last day of 2079 is number 36525, so the loop
    // also runs a little past the range that `add_days_to_date` accepts; the conversions
    // themselves have no such limit.
    for (int n = 1; n < 36600; n += 97) {
        int d = 0, m = 0, y = 0;
        date_of_day_number(n, d, m, y);
        EXPECT_EQ(day_number(d, m, y), n);
    }
}

TEST(CaseConversion, AccentedLettersMapBothWays) {
    EXPECT_EQ(to_upper437(0x84), 0x8E);  // a umlaut
    EXPECT_EQ(to_lower437(0x9A), 0x81);  // U umlaut
    EXPECT_EQ(to_upper437('z'), 'Z');
    EXPECT_EQ(to_upper437(0xE1), 0xE1);  // sharp s has no capital
}

// Editing through the key wait.
class FieldEditorTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        // Every test starts in overwrite mode and without the initial select-all; a test that
        // needs one of them sets the bit itself.
        parameter &= ~(kParInsert | kParSelectAll | kParShadow);
        wait_key(kKeyWaitInstall, nullptr);
        key_wait_seconds = 5;  // a script that runs dry ends with 999 instead of hanging
        open(1, 1, 10, 60);
        // The slots are shared for the whole run, so text copied by one test would otherwise be
        // there in the next.
        clipboard_slots = {};
    }
    void TearDown() override {
        // Undoes the install from `SetUp` before the base class takes down the rest.
        wait_key(kKeyWaitRemove, nullptr);
        TuiTest::TearDown();
    }
    // `length` counts the characters without the terminator, so a buffer needs one more byte
    // unless the field is fixed. A `width` below `length` makes the field scroll. The screen
    // checks rely on row 3 and column 10.
    FieldRecord field(char* buffer, uint8_t length, uint8_t width, uint8_t type = kFieldAny) {
        FieldRecord f;
        f.value = buffer;
        f.row = 3;
        f.column = 10;
        f.type = type;
        f.length = length;
        f.width = width;
        return f;
    }
};

TEST_F(FieldEditorTest, OverwriteTypingAndEnterStoreBlankPaddedText) {
    char buf[11] = "abc";
    FieldRecord f = field(buf, 10, 10);
    // The whole script is queued before the call, since `edit_field` returns only when a key ends
    // the input. Typing starts on the first cell and overwrites a and b, while c stays.
    kw::type(con, "XY");
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "XYc       ");
    EXPECT_EQ(con.text(3, 10, 19), "XYc       ");
}

TEST_F(FieldEditorTest, CharacterOutsideTheCodePageIsRefusedAudiblyNotDropped) {
    char buf[11] = "";
    FieldRecord f = field(buf, 10, 10, kFieldKeyText);
    con.key('a');
    con.uncoded(U'\u20AC');  // the terminal sent a euro sign
    // Queued between the euro sign and Esc, so the picture is taken while the window is open.
    con.snapshot();
    con.key(kw::kEsc);  // closes the window that says why
    con.key('b');
    con.key(kw::kEnter);
    // Queued keys have not been handled yet, so this is the count before editing.
    const int bells = con.bells();
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_EQ(con.bells(), bells + 1);
    // The b follows the a directly: the refused character took no cell, and Esc went to the window
    // instead of ending the field.
    EXPECT_STREQ(buf, "ab        ");
    ASSERT_EQ(con.snapshots().size(), 1u);
    EXPECT_NE(con.snapshots()[0][6].find(" Help "), std::string::npos);  // the help window
}

// A field that keeps characters (a file name) takes those the code page lacks, shows them as
// "?", and every edit moves them with their cells.
TEST_F(FieldEditorTest, AFieldThatKeepsCharactersTakesAnyAndEditsThemWithTheirCells) {
    // Neither character exists in CP437, so both are shown as "?".
    constexpr char32_t kEuro = U'\u20AC', kSun = U'\u65E5';
    struct Typed {
        uint16_t word;  // 0: the character `ch` that the code page lacks
        char32_t ch = 0;
    };
    struct Case {
        const char* what;
        // Starting value of the kept characters; the byte buffer starts empty in every row.
        std::u32string start;
        std::vector<Typed> keys;  // before Enter
        bool insert;
        uint16_t flags;
        std::u32string stored;  // blanks cut
        const char* cells;      // the value as shown, blanks cut
    };
    // In the Backspace row 7400h puts the cursor behind x. Backspace removes x, Left steps between
    // the two remaining characters, and the second Backspace removes the euro sign. In the
    // clipboard row the z is gone at the end, so the paste replaces the text; the slots hold
    // single bytes, yet the euro sign and the sun must come back as themselves.
    const Case cases[] = {
        {"typed", U"", {{0, kEuro}, {'u'}, {0, kSun}, {'2'}}, false, 0, U"\u20ACu\u65E52", "?u?2"},
        {"shown", U"\u65E5\u672C.ktb", {}, false, 0, U"\u65E5\u672C.ktb", "??.ktb"},
        {"Del", U"a\u20ACb\u65E5", {{kw::kRight}, {kw::kDel}}, false, 0, U"ab\u65E5", "ab?"},
        {"Backspace",
         U"\u20AC\u65E5x",
         {{0x7400}, {kw::kBackspace}, {kw::kLeft}, {kw::kBackspace}},
         false,
         0,
         U"\u65E5",
         "?"},
        {"insert",
         U"\u20AC\u65E5",
         {{kw::kLeft}, {'x'}, {0, kEuro}},  // the cursor starts after the text
         true,
         0,
         U"\u20ACx\u20AC\u65E5",
         "?x??"},
        {"overwrite", U"\u20AC\u65E5", {{kw::kRight}, {'x'}}, false, 0, U"\u20ACx", "?x"},
        {"Ctrl-W", U"ab \u20ACcd ef", {{0x9D00}, {0x1117}}, false, 0, U"ab \u20AC ef", "ab ? ef"},
        {"Ctrl-Y", U"\u20AC\u65E5", {{kw::kCtrlY}, {0, kSun}}, false, 0, U"\u65E5", "?"},
        {"clipboard",
         U"\u20ACa\u65E5",
         {{kw::kCtrlF3}, {kw::kCtrlY}, {'z'}, {kw::kAltF3}},
         false,
         0,
         U"\u20ACa\u65E5",
         "?a?"},
        {"upper case", U"\u00E4\u20ACb", {}, false, kFlUpper, U"\u00C4\u20ACB", "\x8E?B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bit is set or cleared for each row because `parameter` outlives the call.
        parameter =
            static_cast<uint16_t>(c.insert ? parameter | kParInsert : parameter & ~kParInsert);
        char buf[21] = "";
        std::u32string characters = c.start;
        FieldRecord f = field(buf, 20, 20);
        // The field refers to this string and the result is read back from it, so it must outlive
        // the call.
        f.characters = &characters;
        f.flags = c.flags;
        for (const Typed& t : c.keys) t.word ? con.key(t.word) : con.uncoded(t.ch);
        con.key(kw::kEnter);
        const int bells = con.bells();
        EXPECT_EQ(edit_field(&f), kKeyEnter);
        EXPECT_EQ(con.bells(), bells);  // no refusal
        // The characters come back padded to the field's length, one for each cell of the buffer.
        ASSERT_EQ(characters.size(), 20u);
        // For an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so the cut
        // leaves an empty string.
        EXPECT_EQ(characters.substr(0, characters.find_last_not_of(U' ') + 1), c.stored);
        const std::string value(buf);
        EXPECT_EQ(value.substr(0, value.find_last_not_of(' ') + 1), c.cells);
    }
    parameter &= ~kParInsert;
    // Esc gives the characters back as they were.
    char buf[9] = "";
    std::u32string characters = U"\u20ACx";
    FieldRecord f = field(buf, 8, 8);
    f.characters = &characters;
    con.key(kw::kCtrlY);
    con.uncoded(kSun);
    con.key(kw::kEsc);
    EXPECT_EQ(edit_field(&f), kKeyEsc);
    // The old characters return, but padded with blanks to the length of 8, just as the byte
    // buffer is after Esc.
    EXPECT_EQ(characters, U"\u20ACx      ");
}

// Random editing keys: a field that keeps characters, typed three characters the code page
// lacks, ends as a plain field typed three code page letters in their places (letters that are
// no word characters, like the "?" that shows them).
TEST_F(FieldEditorTest, RandomKeysMoveKeptCharactersAsAPlainFieldMovesItsCells) {
    // The two zeros at the end stand for the characters outside the code page; listing them twice
    // makes them twice as likely as any other entry.
    const uint16_t words[] = {'a',        '?',       ' ',
                              0x84,       kw::kLeft, kw::kRight,
                              kw::kDel,   kw::kIns,  kw::kBackspace,
                              kw::kCtrlY, 0x1117,    0x9B00,
                              0x9D00,     0x7400,    kw::kCtrlF3,
                              kw::kAltF3, 0xA200,    0x9300,
                              0,          0};  // Alt-Ins, Ctrl-Del
    // The last one lies above FFFFh and would need two units in UTF-16. The order matters:
    // `stand_ins` is matched to this list by index.
    const char32_t others[] = {U'\u20AC', U'\u65E5', U'\U0001F600'};
    const uint8_t stand_ins[] = {0xE0, 0xE2, 0xE3};  // alpha, Gamma, pi
    struct Key {
        uint16_t word;  // 0: others[which]
        uint8_t shift;
        int which;
    };
    std::vector<std::vector<Key>> rounds(40);
    // A fixed seed gives the same keys on every run, so a failing round can be repeated.
    uint32_t seed = 7;
    for (auto& keys : rounds) {
        for (int i = 0; i < 30; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits, since the low bits of such a generator repeat after short
            // periods.
            const uint32_t r = (seed >> 16) & 0x7FFF;
            // The table has 20 words, so r % 5 == 0 holds exactly for entries 0, 5, 10 and 15:
            // Shift goes with a, Right, 1117h and Alt-F3. Changing the length of the table changes
            // which keys get it.
            keys.push_back({words[r % (sizeof words / sizeof words[0])],
                            static_cast<uint8_t>(r % 5 == 0 ? kw::kShift : 0),
                            static_cast<int>(r % 3)});
        }
    }
    // Each round's text: the plain field's cells, and the kept characters with stand-ins.
    auto run = [&](bool keep) {
        // The keys of an earlier run may have changed the insert mode and the clipboard; both are
        // reset so that the two runs start alike.
        parameter &= ~kParInsert;
        clipboard_slots = {};
        // Buffer and characters live through all rounds, so each round edits what the one before
        // left. Twelve characters in a width of 6 make the view scroll as well.
        char buf[13] = "";
        std::u32string characters;
        FieldRecord f = field(buf, 12, 6);
        if (keep) f.characters = &characters;
        std::vector<std::string> texts;
        for (const auto& keys : rounds) {
            for (const Key& k : keys) {
                if (k.word != 0) {
                    con.key(k.word, k.shift);
                } else if (keep) {
                    con.uncoded(others[k.which]);
                } else {
                    con.key(stand_ins[k.which]);
                }
            }
            con.key(kw::kEnter);
            // Keys such as Right at the end also end the input: the field is edited again.
            for (int guard = 0; guard < 200 && (con.pending() > 0 || con.key_waiting()); ++guard) {
                edit_field(&f);
            }
            std::string text = buf;
            for (size_t i = 0; keep && i < characters.size(); ++i) {
                const char32_t* other =
                    std::find(std::begin(others), std::end(others), characters[i]);
                if (other != std::end(others))
                    text[i] = static_cast<char>(stand_ins[other - others]);
            }
            texts.push_back(text);
        }
        return texts;
    };
    const std::vector<std::string> plain = run(false);
    const std::vector<std::string> kept = run(true);
    for (size_t round = 0; round < plain.size(); ++round) {
        // Stops at the first difference, because the later rounds build on the same text and would
        // differ as a consequence.
        ASSERT_EQ(kept[round], plain[round]) << "round " << round;
    }
}

TEST_F(FieldEditorTest, EscAndTimeoutPutTheOldTextBack) {
    for (const bool timeout : {false, true}) {
        char buf[9] = "keep";
        FieldRecord f = field(buf, 8, 8);
        kw::type(con, "zz");
        // Without Esc the script runs dry after "zz", and the wait limit from `SetUp` ends the
        // input with the time-out code.
        if (!timeout) con.key(kw::kEsc);
        EXPECT_EQ(edit_field(&f), timeout ? kKeyTimeout : kKeyEsc);
        // The text comes back, though padded: the buffer now holds eight characters.
        EXPECT_STREQ(buf, "keep    ");
    }
}

TEST_F(FieldEditorTest, InsertModeWithAFullBufferBeepsAndChangesNothing) {
    parameter |= kParInsert;
    char buf[5] = "abcd";
    FieldRecord f = field(buf, 4, 4);
    con.key(kw::kHome);  // Home ends the input
    EXPECT_EQ(edit_field(&f), kKeyHome);
    const int bells = con.bells();
    // All four cells hold text, so an insertion would push out the d; the key is refused with one
    // bell.
    con.key('x');
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(con.bells(), bells + 1);
    // With room at the end the character goes in at the cursor.
    std::strcpy(buf, "abc ");
    // In insert mode the cursor starts behind the text, at index 3. Two steps left bring it to 1,
    // the x goes in there, and the blank at the end gives up its cell.
    con.key(0x4B00);
    con.key(0x4B00);
    con.key('x');
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "axbc");
}

TEST_F(FieldEditorTest, HiddenFieldStartsEmptyAndShowsBlanks) {
    char buf[7] = "secret";
    FieldRecord f = field(buf, 6, 6);
    f.flags = kFlHidden;
    // The old value is not offered for editing: without that, overwriting "secret" with two
    // letters would leave "pwcret".
    kw::type(con, "pw");
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "pw    ");
    EXPECT_EQ(con.text(3, 10, 15), "      ");
}

// In overwrite mode the typed character also replaces the character after the selection.
TEST_F(FieldEditorTest, ShiftSelectionIsReplacedByTypingAndDeletedByDel) {
    char buf[9] = "abcdef";
    FieldRecord f = field(buf, 8, 8);
    // Right moves to b, and two steps with Shift select b and c. Z replaces them and also takes
    // the d, leaving "aZef". One more step with Shift selects e, and Del removes it.
    con.key(kw::kRight);
    con.key(kw::kRight, kw::kShift);
    con.key(kw::kRight, kw::kShift);
    con.key('Z');
    con.key(kw::kRight, kw::kShift);
    con.key(kw::kDel);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "aZf     ");
}

TEST_F(FieldEditorTest, WordKeysBackspaceAndCtrlY) {
    char buf[21] = "one two three";
    FieldRecord f = field(buf, 20, 20);
    // The cursor goes to the t of "two", and the word is removed without its blanks, so two blanks
    // remain between "one" and "three". From the end of the text Backspace then takes the last e.
    con.key(0x9D00);  // Alt-Right: next word
    con.key(0x1117);  // Ctrl-W: delete the word under the cursor
    con.key(0x7400);  // Ctrl-Right: after the last non-blank
    con.key(kw::kBackspace);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "one  thre           ");
    con.key(kw::kCtrlY);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    // A cleared field is stored as 20 blanks, not as an empty string.
    EXPECT_STREQ(buf, std::string(20, ' ').c_str());
}

TEST_F(FieldEditorTest, ClipboardCopiesTheWholeTextAndPastesCutToLength) {
    char a[11] = "clipboard";
    FieldRecord fa = field(a, 10, 10);
    con.key(kw::kCtrlF3);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&fa), kKeyEnter);
    // Ctrl-F3 uses index 2, as the slots count from 0. The text is stored without the field's
    // trailing blanks.
    EXPECT_STREQ(clipboard_slots[2].data(), "clipboard");
    char b[5] = "";
    FieldRecord fb = field(b, 4, 4);
    // A row of its own, so the second field does not draw over the first.
    fb.row = 5;
    con.key(kw::kAltF3);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&fb), kKeyEnter);
    EXPECT_STREQ(b, "clip");
    // With the clipboard keys switched off they end the input.
    fb.flags = kFlNoClipboard;
    con.key(kw::kAltF3);
    // The codes of the Alt function keys follow one another, so F3 is two above F1.
    EXPECT_EQ(edit_field(&fb), kKeyAltF1 + 2);
}

TEST_F(FieldEditorTest, InvalidTextKeepsTheUserInTheField) {
    char buf[9] = "";
    FieldRecord f = field(buf, 8, 8, kFieldSigned);
    // The zero divisor makes Enter ring the bell and keeps the field open. Ctrl-Y then clears the
    // line, and the second try is accepted and right-aligned when Tab leaves the field.
    kw::type(con, "1/0");
    con.key(kw::kEnter);  // refused: division by zero
    con.key(kw::kCtrlY);
    kw::type(con, "-12");
    con.key(kw::kTab);
    const int bells = con.bells();
    EXPECT_EQ(edit_field(&f), kKeyTab);
    EXPECT_EQ(con.bells(), bells + 1);
    EXPECT_STREQ(buf, "     -12");
}

TEST_F(FieldEditorTest, ScrollingShowsTheTrianglesAndTheRightEndStaysOnTheLastPosition) {
    char buf[13] = "";
    FieldRecord f = field(buf, 12, 5);
    // Twelve letters fill the field; m and n then meet a filled last position, which accounts for
    // the two bells.
    kw::type(con, "abcdefghijklmn");  // the last position, once filled, refuses more
    con.key(kw::kEnter);
    const int bells = con.bells();
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_EQ(con.bells(), bells + 2);
    EXPECT_STREQ(buf, "abcdefghijkl");
    // The markers stand just outside the field, in columns 10 - 1 = 9 and 10 + 5 = 15. The view
    // shows the last five letters, so there is text only on the left.
    EXPECT_EQ(con.cell(3, 9).ch, 0x11);
    EXPECT_EQ(con.text(3, 10, 14), "hijkl");
    EXPECT_EQ(con.cell(3, 15).ch, ' ');
}

TEST_F(FieldEditorTest, EndingKeysAndRefusals) {
    struct Case {
        uint16_t flags;
        uint16_t word;
        int result;  // 0: refused (the script then ends with Enter)
    };
    // The function key code is 1000 plus its number. For letters it is 1100 with Ctrl or 1200 with
    // Alt plus the place in the alphabet: T is the 20th letter, Q the 17th.
    const Case cases[] = {
        {0, kw::kTab, kKeyTab},   {kFlNoMoves, kw::kTab, 0},
        {0, kw::kLeft, kKeyLeft},  // at the first position
        {0, kw::kF2, 1002},       {kFlNoFKeys, kw::kF2, 0},
        {0, 0x0114, 1120},  // Ctrl-T
        {kFlNoCtrl, 0x0114, 0},   {kFlNoEsc, kw::kEsc, 0},
        {0, kw::alt('q'), 1217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        char buf[5] = "ab";
        FieldRecord f = field(buf, 4, 4);
        f.flags = c.flags;
        con.key(c.word);
        // A refused key leaves the field open, so the script needs Enter to end the call.
        if (c.result == 0) con.key(kw::kEnter);
        const int bells = con.bells();
        EXPECT_EQ(edit_field(&f), c.result ? c.result : kKeyEnter);
        // A refusal rings exactly once; a key that ends the input makes no sound.
        EXPECT_EQ(con.bells(), bells + (c.result ? 0 : 1));
    }
}

TEST_F(FieldEditorTest, CaseConversionAtTheEnd) {
    char buf[7] = "m\x84rz";
    FieldRecord f = field(buf, 6, 6);
    f.flags = kFlUpper;
    // No letter is typed, so the conversion must act on the text already in the buffer, including
    // 84h, which becomes 8Eh.
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "M\x8ERZ  ");
}

TEST_F(FieldEditorTest, FixedLengthValueHasNoTerminator) {
    // The fourth byte is not part of the field. It would turn to zero if a terminator were
    // written, so the check compares all four bytes by explicit length.
    char buf[4] = {'a', 'b', 'c', '!'};
    FieldRecord f = field(buf, 3, 3);
    f.flags = kFlFixed;
    con.key('x');
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_EQ(std::string(buf, 4), "xbc!");
}

TEST_F(FieldEditorTest, ClickPositionsTheCursor) {
    char buf[11] = "abcdef";
    FieldRecord f = field(buf, 10, 10);
    // Column 13 less the field's column 10 is index 3, the d.
    con.click(3, 13);  // on "d"
    con.key('X', 0, 1000);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "abcXef    ");
}

TEST_F(FieldEditorTest, SelectAllStartReplacesTheWholeTextWithTheFirstKey) {
    parameter |= kParSelectAll;
    char buf[9] = "old text";
    FieldRecord f = field(buf, 8, 8);
    // Only the n finds the whole text selected and replaces it; e and w follow as ordinary typing.
    kw::type(con, "new");
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "new     ");
}

TEST_F(FieldEditorTest, DragSelectsAndDelRemovesTheSelection) {
    char buf[11] = "abcdefgh";
    FieldRecord f = field(buf, 10, 10);
    con.mouse(3, 11, 1);        // press on "b"
    con.mouse(3, 14, 1, 1000);  // drag to "e"
    // Releasing the button must keep the selection, as Del comes after it. The drag runs from
    // index 1 to index 4, and the end is not included: b, c and d go, e stays.
    con.mouse(3, 14, 0, 1000);
    con.key(kw::kDel, 0, 1000);
    con.key(kw::kEnter);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_STREQ(buf, "aefgh     ");
}

TEST_F(FieldEditorTest, ScrollMarkerClicksMoveTheView) {
    char buf[13] = "abcdefghijkl";
    FieldRecord f = field(buf, 12, 5);
    // Each click moves the view by one cell, so two clicks bring it from "abcde" to "cdefg". Text
    // is then hidden on both sides, and both markers show.
    con.click(3, 15);  // the right marker
    con.click(3, 15, 1000);
    con.key(kw::kEnter, 0, 1000);
    EXPECT_EQ(edit_field(&f), kKeyEnter);
    EXPECT_EQ(con.text(3, 10, 14), "cdefg");
    EXPECT_EQ(con.cell(3, 9).ch, 0x11);
    EXPECT_EQ(con.cell(3, 15).ch, 0x10);
}

// The right marker tells of text beyond the view; free room in a long field is no text.
TEST_F(FieldEditorTest, RightMarkerShowsOnlyTextBeyondTheView) {
    for (auto [text, marker] :
         {std::pair<const char*, uint8_t>{"abc", ' '}, {"abcdefghijkl", 0x10}}) {
        char buf[21] = {};
        std::strcpy(buf, text);
        FieldRecord f = field(buf, 20, 10);
        con.key(kw::kEnter);
        EXPECT_EQ(edit_field(&f), kKeyEnter);
        // Column 20 is the first one right of the ten visible cells. "abc" leaves 17 free cells
        // and no marker; the twelve letters reach two cells beyond the view.
        EXPECT_EQ(con.cell(3, 20).ch, marker) << text;
    }
}

// Random keys into a field of every type: the input always ends, and the buffer keeps its
// length and its terminator.
TEST_F(FieldEditorTest, RandomKeysInEveryTypeKeepTheBufferSound) {
    // Digits, separators, operators and braces are included so that the type checks meet nearly
    // valid text. Enter and Tab let many attempts to leave the field happen inside one script.
    const uint16_t words[] = {'1',
                              '0',
                              '9',
                              ',',
                              '.',
                              '-',
                              '*',
                              '/',
                              ':',
                              'a',
                              'j',
                              '{',
                              '}',
                              ' ',
                              0x84,
                              kw::kLeft,
                              kw::kRight,
                              kw::kDel,
                              kw::kBackspace,
                              kw::kIns,
                              kw::kCtrlY,
                              0x1117,
                              0x9B00,
                              0x9D00,
                              kw::kCtrlF3,
                              kw::kAltF3,
                              kw::kEnter,
                              kw::kTab};
    // Ten characters, as long as the field below; a shorter mask would be a fatal error.
    char mask[] = "NN-AA-ZZZZ";
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (uint8_t type = 0; type <= kFieldKeyText; ++type) {
        SCOPED_TRACE(type);
        char buf[11] = "";
        FieldRecord f = field(buf, 10, 6, type);
        f.extra = type == kFieldMasked ? mask : nullptr;
        // With 99 the unsigned type also goes through the layout with as many decimals as fit; the
        // other types get 2.
        f.single = type == kFieldNumber ? 99 : 2;
        // Lets an empty field be left; types whose check refuses blanks would otherwise hold the
        // input after Ctrl-Y.
        f.flags = kFlBlankOk;
        for (int i = 0; i < 400; ++i) {
            const uint32_t r = next();
            con.key(words[r % (sizeof words / sizeof words[0])], r % 5 == 0 ? kw::kShift : 0);
        }
        // A call may end long before the script does, so the field is edited again until no key is
        // left. The counter stops the test if keys are no longer consumed.
        for (int guard = 0; guard < 2000 && con.pending() > 0; ++guard) edit_field(&f);
        EXPECT_EQ(con.pending(), 0u);
        // A zero byte inside the text would make this shorter, a lost terminator would most likely
        // make it longer.
        EXPECT_EQ(std::strlen(buf), 10u);
    }
}

TEST_F(FieldEditorTest, BadTypeAndShortMaskAreFatal) {
    char buf[5] = "";
    // Type 11 is one past the last known type, key contents. No keys are queued, since the record
    // must be refused before any input is read.
    FieldRecord f = field(buf, 4, 4, 11);
    EXPECT_FATAL(160, edit_field(&f));
    // Two mask characters for a field of length 4.
    char mask[] = "NN";
    f.type = kFieldMasked;
    f.extra = mask;
    EXPECT_FATAL(161, edit_field(&f));
}

}  // namespace
}  // namespace tui
