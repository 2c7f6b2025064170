// End-to-end: every example compiled by ktbc goes into the emulated keyboard with each download
// tool and carrier, and comes back out with KTBREAD and KBREAD, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tools_harness.h"

namespace tools_e2e {
namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Route {
    const char* name;
    const char* tool;
    std::vector<std::string> options;
    friend void PrintTo(const Route& r, std::ostream* os) { *os << r.name; }
};

// Each download tool on each carrier it has: the cable (plain or LED) and the serial port.
const Route kRoutes[] = {
    {"kbcopy_cable", "KBCOPY", {}},
    {"kbcopy_cable_led", "KBCOPY", {"/W"}},
    {"kbcopy_serial", "KBCOPY", {"/COM1:9600,O,8,1", "/X"}},
    {"ktbcopy_cable", "KTBCOPY", {"/x"}},
    {"ktbcopy_serial", "KTBCOPY", {"-com1"}},
    {"ktbcopy_led_cable", "KTBCOPY-LED", {}},
    {"ktbcopy_led_serial", "KTBCOPY-LED", {"/COM1:96,O,8,1", "/X"}},
};

class Examples : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new Scratch;
        names_ = new std::vector<std::string>(compile_examples(dir_->path()));
    }
    static void TearDownTestSuite() {
        delete names_;
        delete dir_;
    }
    static const std::vector<std::string>& names() { return *names_; }
    static std::string ktb(const std::string& name) { return dir_->file(name + ".ktb"); }
    static const std::string& dir() { return dir_->path(); }

    // Downloads `name` on `route` and checks the output and the keyboard's EEPROM.
    static void download(const Route& route, Keyboard& kb, const std::string& name) {
        const auto file = read_file(ktb(name));
        ASSERT_GT(file.size(), 302u);
        auto args = route.options;
        args.push_back(name);  // lower case, no extension: BIRCH_US.KTB is found
        const Result r = run(route.tool, args, kb.path(), dir());
        EXPECT_EQ(r.out, download_progress(static_cast<long>(file.size())) + "done.\n")
            << route.name << " " << name;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 0);
        const auto e = kb.eeprom();
        ASSERT_EQ(e.size(), 8192u);
        EXPECT_TRUE(std::equal(file.begin() + 4, file.end(), e.begin() + 4)) << name;
        // What lies beyond the table is erased.
        EXPECT_EQ(std::count(e.begin() + static_cast<long>(file.size()), e.end(), 0xFF),
                  static_cast<long>(8192 - file.size()));
    }

  private:
    static Scratch* dir_;
    static std::vector<std::string>* names_;
};
Scratch* Examples::dir_ = nullptr;
std::vector<std::string>* Examples::names_ = nullptr;

class DownloadRoutes : public Examples, public ::testing::WithParamInterface<Route> {};

TEST_P(DownloadRoutes, EveryExample) {
    ASSERT_GE(names().size(), 9u);
    Keyboard kb;
    for (const std::string& name : names()) download(GetParam(), kb, name);
}

INSTANTIATE_TEST_SUITE_P(Tools, DownloadRoutes, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadBack : public Examples, public ::testing::WithParamInterface<int> {};

// Example i goes in on route i, comes back with KTBREAD (serial port or cable by turns) and
// with KBREAD as a table and, after /@, as an EEPROM dump with its checksum tested.
TEST_P(ReadBack, Example) {
    const int i = GetParam();
    ASSERT_LT(static_cast<size_t>(i), names().size());
    const std::string name = names()[static_cast<size_t>(i)];
    const auto file = read_file(ktb(name));
    const long size = static_cast<long>(file.size());
    Keyboard kb;
    download(kRoutes[static_cast<size_t>(i) % std::size(kRoutes)], kb, name);

    std::vector<std::string> args{"back_" + name};
    if (i % 2 == 0) args.insert(args.begin(), "/COM1:9600,O,8,1");
    const Result up = run("KTBREAD", args, kb.path(), dir());
    EXPECT_EQ(up.out, ktbread_progress(2 * size - 4) + "done.\n");
    EXPECT_EQ(up.exit_code, 0);
    EXPECT_EQ(read_file(dir() + "/BACK_" + upper(name) + ".KTB"), file);

    const std::string table = "TABLE_" + upper(name), dump = "DUMP_" + upper(name);
    const Result kbread = run("KBREAD", {table, "/@", dump}, kb.path(), dir());
    EXPECT_EQ(kbread.out,
              kbread_progress(size - 4) + "done.\n" + kbread_progress(8192) + "done.\n");
    EXPECT_EQ(kbread.err, "");
    EXPECT_EQ(kbread.exit_code, 0);
    EXPECT_EQ(read_file(dir() + "/" + table + ".KTB"), file);
    EXPECT_EQ(read_file(dir() + "/" + dump + ".KTB"), kb.eeprom());
}

INSTANTIATE_TEST_SUITE_P(Tools, ReadBack, ::testing::Range(0, 9));

}  // namespace
}  // namespace tools_e2e
