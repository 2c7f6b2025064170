// The ASCII convert table: packing and unpacking, its text file, the list window and the
// entry dialog on a headless console.
#include "editor/convert/convert_table.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "editor/convert/convert_data.h"
#include "editor/files/file_commands.h"
#include "editor/files/requester.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"
#include "tui/help.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

// Extended key codes: the scan code in the high byte, 0 in the low one.
constexpr uint16_t kDel = 0x5300, kAltL = 0x2600, kAltS = 0x1F00;

std::string chooser_answer;
// Gives the same answer for loading and saving. The pointer refers to `chooser_answer`, so a test
// sets that before the window runs.
const char* fake_chooser(const char*, const char*, const char*) {
    return chooser_answer.c_str();
}

class ConvertTableTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The fake answers at once, so the queued keys go to the list window and not to a file
        // requester.
        file_chooser = fake_chooser;
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
    }
    void TearDown() override {
        // The chooser is a global; left in place, the fake would also answer in later tests.
        file_chooser = file_requester;
        EditorTest::TearDown();
    }
    // Stores `text` as a packed string.
    void set_table(std::initializer_list<uint8_t> bytes) {
        // Cleared first, so that a 0 follows the last entry whatever an earlier table held.
        ascii_conversion_string = {};
        std::copy(bytes.begin(), bytes.end(), ascii_conversion_string.begin());
    }
    // Stops at the first 0 byte, so it suits only tables without a scan code 00.
    std::string packed() const {
        std::string s;
        for (uint8_t b : ascii_conversion_string) {
            if (b == 0) break;
            char t[4];
            std::snprintf(t, sizeof t, "%02X ", b);
            s += t;
        }
        return s;
    }
    // Twenty entries of three bytes each: the first is 41 01 10, the last 54 01 23.
    void full_table() {
        ascii_conversion_string = {};
        for (int j = 0; j < kConvertEntries; ++j) {
            ascii_conversion_string[3 * j] = static_cast<uint8_t>('A' + j);
            ascii_conversion_string[3 * j + 1] = 1;
            ascii_conversion_string[3 * j + 2] = static_cast<uint8_t>(0x10 + j);
        }
    }
    ScratchDir scratch;
    const std::string& dir = scratch.path;
};

TEST_F(ConvertTableTest, PackingAndUnpacking) {
    set_table({0x41, 2, 0x2A, 0x1E, 0x42, 1, 0x30});
    EXPECT_EQ(unpack_convert_table(), 2);
    EXPECT_EQ(convert_chars[1], 0x42);
    EXPECT_EQ(convert_codes[0][0], 2);
    EXPECT_EQ(pack_convert_table(), 2);
    EXPECT_EQ(packed(), "41 02 2A 1E 42 01 30 ");

    // A count reaching past the string empties it.
    ascii_conversion_string.fill(0x41);
    ascii_conversion_string[254] = 0x41;
    ascii_conversion_string[255] = 0x08;
    EXPECT_EQ(unpack_convert_table(), 0);
    EXPECT_EQ(ascii_conversion_string[0], 0);
    set_table({0x41, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9});  // nine codes: no count
    EXPECT_EQ(unpack_convert_table(), 0);
    // An entry whose first code is 00 (an image may hold one) is no entry; the next one is.
    set_table({0x41, 2, 0x00, 0x00, 0x42, 1, 0x30});
    // The skipped entry takes no slot, so 42 lands at index 0.
    EXPECT_EQ(unpack_convert_table(), 1);
    EXPECT_EQ(convert_entry_count(), 1);
    EXPECT_EQ(convert_chars[0], 0x42);

    // An entry without codes, or with character 0, is left out; the others stay.
    set_table({0x41, 1, 0x1E, 0x42, 1, 0x30, 0x43, 1, 0x2E});
    unpack_convert_table();
    // One entry loses its codes and another its character, the two separate reasons for packing to
    // leave an entry out.
    convert_codes[1] = {};
    convert_chars[2] = 0;
    EXPECT_EQ(pack_convert_table(), 1);
    EXPECT_EQ(packed(), "41 01 1E ");
}

TEST_F(ConvertTableTest, DeletingEntries) {
    full_table();
    unpack_convert_table();
    delete_convert_entry(0);
    EXPECT_EQ(convert_entry_count(), 19);
    EXPECT_EQ(convert_chars[0], 'B');
    // Nineteen both in the arrays and in the string: moving up left no gap and doubled no entry.
    EXPECT_EQ(pack_convert_table(), 19);

    set_table({0x41, 1, 0x1E});
    unpack_convert_table();
    delete_convert_entry(0);
    EXPECT_EQ(pack_convert_table(), 0);
    // Compares all 256 bytes, since packing must also zero what lay behind the new end.
    EXPECT_EQ(ascii_conversion_string, (std::array<uint8_t, 256>{}));
}

TEST_F(ConvertTableTest, TextFiles) {
    set_table({0x41, 2, 0x2A, 0x1E, 0x7F, 8, 1, 2, 3, 4, 5, 6, 7, 8});
    unpack_convert_table();
    const std::string text = convert_file_text();
    EXPECT_EQ(text, "ASCII(41) = 2A 1E \nASCII(7F) = 01 02 03 04 05 06 07 08 \n");
    // Emptied so that the entries checked below can come only from the text.
    convert_chars = {};
    convert_codes = {};
    EXPECT_EQ(read_convert_file_text(text), 0);
    pack_convert_table();
    EXPECT_EQ(packed(), "41 02 2A 1E 7F 08 01 02 03 04 05 06 07 08 ");

    // `bad_line` is 0 for a text that reads. `packed` is null where the text is rejected and the
    // earlier table must survive. The good cases cover lower case, a line without codes, a ninth
    // code, a skipped 00 and blank lines; the bad ones a missing word, a missing ")", and values
    // of 0 or above FF.
    struct Case {
        const char* text;
        int bad_line;
        const char* packed;
    } cases[] = {
        {"ascii(41) = 2a 1e\nASCII(42)=\n", 0, "41 02 2A 1E "},
        {"ASCII(41) = 01 02 03 04 05 06 07 08 09\r\n", 0, "41 08 01 02 03 04 05 06 07 08 "},
        {"\nASCII(41) = 00 1E \n\n", 0, "41 01 1E "},
        {"ASCII(41) = 1E\nnonsense\nASCII(42) = 30\n", 2, nullptr},
        {"ASCII(41 = 1E\n", 1, nullptr},
        {"ASCII(141) = 1E\n", 1, nullptr},
        {"ASCII(00) = 1E\n", 1, nullptr},
        {"ASCII(41) = 1E 123\n", 1, nullptr},
    };
    for (const Case& c : cases) {
        // A known entry to begin with shows whether a rejected text changed the arrays.
        set_table({0x50, 1, 0x19});
        unpack_convert_table();
        EXPECT_EQ(read_convert_file_text(c.text), c.bad_line) << c.text;
        pack_convert_table();
        EXPECT_EQ(packed(), c.packed ? c.packed : "50 01 19 ") << c.text;
    }
    // Twenty-one lines load twenty entries.
    std::string many;
    // The characters run from 40 to 4F and then repeat from 40. Reading does not look for
    // duplicates, so each line counts as an entry until the table is full.
    for (int j = 0; j < 21; ++j)
        many += "ASCII(4" + std::string(1, "0123456789ABCDEF"[j % 16]) + ") = 1E\n";
    EXPECT_EQ(read_convert_file_text(many), 0);
    EXPECT_EQ(convert_entry_count(), 20);

    std::array<uint8_t, kConvertCodes> codes;
    // The 00 ends the list, so 30 is not counted.
    EXPECT_EQ(parse_scan_code_text(" 1E 2A 00 30", codes), 2);
    EXPECT_EQ(codes[1], 0x2A);
    // A single digit is a complete group, and X ends the list before 44.
    EXPECT_EQ(parse_scan_code_text(" 1 2A X3 44", codes), 2);
}

TEST_F(ConvertTableTest, EntryDialogStoresWhatWasTyped) {
    unpack_convert_table();
    // Returns before any dialog opens, so it needs no queued keys.
    EXPECT_EQ(edit_convert_table(20), 0);
    // Keys are queued before the call, because the dialog runs until one of them ends it.
    type("41");
    con.key(kTab);
    type("1E 2A 00 30");
    con.key(kEnter);
    EXPECT_EQ(edit_convert_table(0), tui::kKeyEnter);
    EXPECT_EQ(packed(), "41 02 1E 2A ");
    EXPECT_EQ(modified, 1);
    // No frame may stay open once the dialog returns.
    EXPECT_EQ(tui::top_frame, 0);
    // Esc leaves the entry as it was.
    modified = 0;
    // Typed over the stored 41, then dropped by Esc.
    type("42");
    con.key(kEsc);
    EXPECT_EQ(edit_convert_table(0), tui::kKeyEsc);
    EXPECT_EQ(packed(), "41 02 1E 2A ");
    EXPECT_EQ(modified, 0);
    // The list window's help text is current again afterwards.
    const char list_help[] = "the list";
    tui::help_reference = list_help;
    con.key(kEsc);
    edit_convert_table(0);
    // Compares the pointers: the very same text must be current again, not just an equal one.
    EXPECT_EQ(tui::help_reference, list_help);
}

TEST_F(ConvertTableTest, ListWindowEditsDeletesLoadsAndSaves) {
    full_table();
    // Page one shows 17 entries; a full table has no line for a new entry.
    con.snapshot();
    // Deleting leaves 19 entries, so the window gains a placeholder line from here on.
    con.key(kDel);  // the first entry goes
    con.snapshot();
    con.key(kEnd);  // the last line of the page
    con.key(kEsc);
    show_convert_table();
    ASSERT_EQ(con.snapshots().size(), 2u);
    const auto& first = con.snapshots()[0];
    // Row 2 holds the first entry and row 18 the seventeenth: 41 + 10 = 51 hex, with the code 10 +
    // 10 = 20 hex. The substring skips column 0.
    EXPECT_EQ(first[2].substr(1, 24), " ASCII(41H) = 0x10      ");
    EXPECT_EQ(first[18].substr(1, 24), " ASCII(51H) = 0x20      ");
    const auto& second = con.snapshots()[1];
    EXPECT_EQ(second[2].substr(1, 18), " ASCII(42H) = 0x11");
    // Unpacks the stored string again, which proves that the deletion got there and not only into
    // the arrays.
    EXPECT_EQ(unpack_convert_table(), 19);
    EXPECT_TRUE(marked());
    EXPECT_EQ(tui::top_frame, 0);

    // Save, then a file with a bad line leaves the table alone, then a good file replaces it.
    chooser_answer = dir + "/TABLE";
    con.key(kAltS);
    con.key(kEsc);
    show_convert_table();
    std::ifstream saved(dir + "/TABLE.txt");
    std::stringstream text;
    text << saved.rdbuf();
    // Each line with one code is 16 characters long, line end included, so 32 characters are the
    // first two entries. The list starts at 42 because 41 was deleted above.
    EXPECT_EQ(text.str().substr(0, 32), "ASCII(42) = 11 \nASCII(43) = 12 \n");

    // The first line is valid, but the missing ")" in the second must keep it from being loaded
    // too. The temporary stream closes the file at the end of the statement, before the window
    // reads it.
    std::ofstream(dir + "/bad.txt") << "ASCII(41) = 1E\nASCII(42 = 30\n";
    chooser_answer = dir + "/bad.txt";
    con.key(kAltL);
    con.snapshot();
    con.key(kEnter);  // the error box
    con.key(kEsc);
    show_convert_table();
    EXPECT_EQ(unpack_convert_table(), 19);
    std::string box;
    // The rows are joined because the row on which the message box shows its text does not matter
    // here.
    for (const std::string& row : con.snapshots().back()) box += row;
    EXPECT_NE(box.find("Line 2 is no entry"), std::string::npos) << box;

    std::ofstream(dir + "/good.txt") << "ASCII(61) = 1E\n";
    chooser_answer = dir + "/good.txt";
    con.key(kAltL);
    con.key(kEsc);
    show_convert_table();
    // One entry in place of nineteen: loading replaces the table and does not add to it.
    EXPECT_EQ(packed(), "61 01 1E ");
}

TEST_F(ConvertTableTest, NewEntryFromThePlaceholderLine) {
    set_table({0x41, 1, 0x1E});
    // With one entry, the placeholder is the second line, index 1.
    con.key(kDown);  // the line " ASCII(..) = ...."
    con.key(kEnter);
    type("42");
    con.key(kTab);
    type("30");
    con.key(kEnter);
    // Enter above ended only the entry dialog; the list window needs its own Esc.
    con.key(kEsc);
    show_convert_table();
    // The new entry goes behind the existing one.
    EXPECT_EQ(packed(), "41 01 1E 42 01 30 ");
    // Saving over an existing file asks first; No keeps the file.
    chooser_answer = dir + "/t.txt";
    std::ofstream(dir + "/t.txt") << "old";
    con.key(kAltS);
    // Answers the question about overwriting; the Esc after it closes the list.
    con.key('n');
    con.key(kEsc);
    show_convert_table();
    std::ifstream in(dir + "/t.txt");
    std::string old;
    in >> old;
    EXPECT_EQ(old, "old");
}

}  // namespace
}  // namespace editor_test
