// The listings on a headless console: record lines and counting, the file and printer listings,
// and the screen listing with its list window.
#include "editor/listing/listing.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "editor/listing/listing_records.h"
#include "editor/picture/picture_file.h"
#include "keytext/listing.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

class ListingTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
    }
    void TearDown() override {
        unsetenv("KTBPRN");
        EditorTest::TearDown();
    }
    // `n` records: key k gets the character a + k % 26 on its NORMAL level.
    void records(int n) {
        for (int k = 0; k < n; ++k) {
            const uint8_t code = 0x1E;
            const uint8_t content[2] = {code, static_cast<uint8_t>(code | 0x80)};
            chain_enqueue(key_assignments[static_cast<size_t>(k % 100)],
                          make_record(0x8E, static_cast<uint8_t>(k / 100 * 2), 0x03, content));
        }
    }
    std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    ScratchDir scratch;
    const std::string& dir = scratch.path;
};

TEST_F(ListingTest, RecordsAreCountedKeyByKeyInChainOrder) {
    chain_enqueue(key_assignments[5], make_record(0x8E, 0x00, 0, {}));
    chain_enqueue(key_assignments[5], make_record(0x8E, 0x02, 0, {}));
    chain_enqueue(key_assignments[130], make_record(0x00, 0x00, 0x1B, {}));
    EXPECT_EQ(count_records(), 3);
    EXPECT_EQ(find_record(0).key, 5);
    EXPECT_EQ(find_record(0).record->value, 0x02);  // higher (mask, value) first
    EXPECT_EQ(find_record(1).place, 1);
    EXPECT_EQ(find_record(2).key, 130);
    EXPECT_EQ(find_record(3).record, nullptr);
    EXPECT_EQ(listing_line(2), "M2H+K/S/R:");
    // Key 127 has no position on Alder: the file names it as on a Birch.
    matrix_size = 0;
    chain_enqueue(key_assignments[127], make_record(0x8E, 0x00, 0, {}));
    const std::string kts = keytext::kts_listing("X", input_mode).text;
    EXPECT_NE(kts.find("\nTYPE BIRCH\nH16-S-C-A:\nTYPE ALDERS\n"), std::string::npos) << kts;
    EXPECT_EQ(cut_line(std::string(80, 'x'), 77), std::string(75, 'x') + "..");
    // The extension follows the case of the name's letters, never the directory's.
    EXPECT_EQ(kts_file_name("dir.x/TABLE.KTB"), "dir.x/TABLE.KTS");
    EXPECT_EQ(kts_file_name("dir.x\\TABLE"), "dir.x\\TABLE.KTS");
    EXPECT_EQ(kts_file_name("DIR/table.KTB"), "DIR/table.kts");
    EXPECT_EQ(kts_file_name("Ärger.ktb"), "Ärger.kts");
    EXPECT_EQ(picture_file_name("DIR/Table.ktb"), "DIR/Table.svg");
    EXPECT_EQ(picture_file_name("dir/TABLE_2"), "dir/TABLE_2.SVG");
}

TEST_F(ListingTest, FileListing) {
    const std::string name = dir + "/TABLE.KTB";
    write_listing_file(name.c_str());  // no records: nothing happens
    EXPECT_FALSE(std::filesystem::exists(dir + "/TABLE.KTS"));
    EXPECT_EQ(con.pending(), 0u);

    records(2);
    con.snapshot();
    con.key(kEnter);  // the Ok of the message frame
    write_listing_file(name.c_str());
    const std::string text = read(dir + "/TABLE.KTS");
    EXPECT_EQ(text.substr(0, name.size() + 3), "! " + name + "\n");
    EXPECT_NE(text.find("\n!\n! Key assignment:\n!\nA01-S-C-A/K/A: \"a\"\nA02-S-C-A/K/A: \"a\"\n"),
              std::string::npos)
        << text;
    std::string shown;
    for (const std::string& row : con.snapshots().at(0)) shown += row;
    EXPECT_NE(shown.find("Output to file " + dir + "/TABLE.KTS"), std::string::npos);
    EXPECT_EQ(tui::top_frame, 0);

    // An existing file is replaced only after yes.
    std::ofstream(dir + "/TABLE.KTS") << "old";
    con.key(kEsc);
    write_listing_file(name.c_str());
    EXPECT_EQ(read(dir + "/TABLE.KTS"), "old");
    con.key('y');
    con.key(kEnter);
    write_listing_file(name.c_str());
    EXPECT_EQ(read(dir + "/TABLE.KTS"), text);

    // A file that cannot be written: the error box, then the Ok of the message frame.
    con.snapshot();
    con.key(kEnter);
    con.key(kEnter);
    write_listing_file((dir + "/missing/TABLE.KTB").c_str());
    std::string box;
    for (const std::string& row : con.snapshots().back()) box += row;
    EXPECT_NE(box.find("Error while writing the file: No such file or directory"),
              std::string::npos);
    EXPECT_EQ(tui::top_frame, 0);
}

TEST_F(ListingTest, PrinterListingInPagesOf58Lines) {
    setenv("KTBPRN", (dir + "/prn").c_str(), 1);
    print_listing("TABLE.KTB");  // no records: nothing printed
    EXPECT_FALSE(std::filesystem::exists(dir + "/prn"));

    records(100);
    chain_enqueue(key_assignments[100], make_record(0x8E, 0, 0, std::vector<uint8_t>(30, 0x1E)));
    print_listing("TABLE.KTB");
    const std::string out = read(dir + "/prn");
    std::vector<std::string> pages;
    std::stringstream split(out);
    for (std::string page; std::getline(split, page, '\f');) pages.push_back(page);
    // Header 19 lines + 101 records = 120 lines: 58 on page 1, 58 on page 2, 4 on page 3.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(out.back(), '\f');
    auto lines = [](const std::string& page) {
        return static_cast<int>(std::count(page.begin(), page.end(), '\n'));
    };
    EXPECT_EQ(pages[0].substr(0, 13), "page 1       ");
    EXPECT_NE(pages[0].find("\nTABLE.KTB\n\n! TABLE.KTB\n"), std::string::npos);
    EXPECT_EQ(lines(pages[0]), 3 + 58);  // the page header, then 58 lines
    EXPECT_EQ(pages[1].substr(0, 13), "page 2       ");
    EXPECT_EQ(lines(pages[1]), 3 + 58);
    EXPECT_EQ(lines(pages[2]), 3 + 4);
    // Lines longer than the paper are cut to 78 characters.
    const size_t cut = pages[2].find("G05");
    ASSERT_NE(cut, std::string::npos);
    const std::string line = pages[2].substr(cut - 0, pages[2].find('\n', cut) - cut);
    EXPECT_EQ(line.size(), 78u);
    EXPECT_EQ(line.substr(76), "..");

    setenv("KTBPRN", "|no-such-printer-command", 1);
    con.snapshot();
    con.key(kEnter);
    print_listing("TABLE.KTB");
    std::string box;
    for (const std::string& row : con.snapshots().back()) box += row;
    EXPECT_NE(box.find("Printer not ready."), std::string::npos);
    EXPECT_EQ(tui::top_frame, 0);
}

TEST_F(ListingTest, ScreenListing) {
    // An empty table still opens the list.
    con.snapshot();
    con.key(kEsc);
    show_listing();
    EXPECT_EQ(con.snapshots().at(0).at(2).substr(1, 20), std::string(20, ' '));
    EXPECT_EQ(tui::top_frame, 0);

    records(30);
    con.snapshot();
    con.key(kPgDn);
    con.snapshot();
    con.key(0x7600);  // Ctrl+PgDn: the last page
    con.snapshot();
    con.key(0x8400);  // Ctrl+PgUp: back to the first record
    con.key(kDown);
    con.key(kEnter);  // opens the record in the key editor
    con.key(kEsc);
    con.snapshot();
    con.key(kEsc);
    show_listing();
    const auto& s = con.snapshots();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[1].at(2).substr(1, 20), "A01-S-C-A/K/A: \"a\"  ");
    EXPECT_EQ(s[1].at(20).substr(1, 4), "B03-");  // record 19 on the last line
    EXPECT_EQ(s[2].at(2).substr(1, 4), "A12-");   // PgDn: 19 on, as far as a full page goes
    EXPECT_EQ(s[3].at(2).substr(1, 4), "A12-");   // last page: records 11-29
    EXPECT_EQ(s[4].at(2).substr(1, 4), "A01-");
    EXPECT_EQ(tui::top_frame, 0);
}

}  // namespace
}  // namespace editor_test
