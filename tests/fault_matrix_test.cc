// The fault matrix: every tool that writes or reads the keyboard's table, and the editor's Write
// and Read keytable, on the cable and a serial port, on the plain and the LED carrier, against
// KBEMU with each of its faults. Whatever a run says must agree with what KTBREAD then finds in
// a keyboard without faults: success only for the new table, "old" only for the old one, and an
// output file (or the editor's table) is the old one or the complete new one. Every case is a
// test of its own, so ctest runs them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/image_reader.h"
#include "editor/transfer/transfer.h"
#include "kblink/kblink.h"
#include "line_relay.h"
#include "testing/editor_fixture.h"
#include "testing/editor_transfer.h"
#include "tools_harness.h"

using namespace core;

using namespace kblink;

using namespace editor;

namespace {

using Bytes = std::vector<uint8_t>;
using tools_e2e::read_file;
using tools_e2e::Result;
using tools_e2e::run;
using tools_e2e::Scratch;
using tools_e2e::write_file;

// How a route runs.
enum class Kind { tool_write, tool_read, tool_dump, editor_write, editor_read };

struct Route {
    const char* name;
    Kind kind;
    const char* tool;  // the program of a tool route
    std::vector<std::string> options;
    bool serial = false;
    bool led = false;  // the editor on the LED carrier (its /W)
};

// Where the man in the middle of the line changes a digit.
enum class Phase { none, first_read, download, read_back, restore };

struct Fault {
    const char* name;
    std::vector<std::string> kbemu;
    // Answers later than the windows of KTBCOPY, KTBREAD, KBREAD and the editor on a serial
    // port; the others wait that long for every byte, which is run only with short delays.
    bool beyond_short_windows = false;
    // A digit of that phase is changed on the line (marked with a parity error when
    // `parity`).
    Phase flip = Phase::none;
    bool parity = false;
    // The keyboard's frames wait `pause_us` after this digit of the first read (-1: its last).
    long pause_after = 0;
    int64_t pause_us = 0;
    bool relayed() const { return flip != Phase::none || pause_us > 0; }
};

// What a run says about the keyboard's table, or about the file or table it read.
enum class Claim { new_table, old_table, unknown };

// The new table of 580 bytes goes out as open, download, 1,152 characters and the end:
// 1,155 answers. Faults fall before the data, in it, on its end and after it (where the safe
// write and the editor read the table back).
const std::vector<Fault>& faults() {
    static const std::vector<Fault> list = {
        {"none", {}},
        {"drop_ack_400", {"--drop-ack", "400"}},
        {"drop_ack_all", {"--drop-ack", "1"}},
        {"resend_once", {"--resend", "40,2"}},
        {"resend_thrice", {"--resend", "40,3"}},
        {"resend_end", {"--resend", "1155,3"}},
        {"silence_at_start", {"--silence", "1"}},
        {"silence_in_data", {"--silence", "100"}},
        {"silence_at_end", {"--silence", "1154"}},
        {"silence_later", {"--silence", "1400"}},
        {"garble_7", {"--garble", "7"}},
        {"garble_500", {"--garble", "500"}},
        {"line_errors_401", {"--line-errors", "401"}},
        {"line_errors_50", {"--line-errors", "50"}},
        {"slow", {"--slow", "500"}},
        {"slow_beyond_window", {"--slow", "150000"}, true},
        {"hang_up_in_data", {"--hang-up", "100"}},
        {"hang_up_at_end", {"--hang-up", "1155"}},
        // A wrong digit of the right count, alone and with the keyboard's faults: the first
        // read (the backup), the download, the read-back and the write of the backup.
        {.name = "flip_first_read", .kbemu = {}, .flip = Phase::first_read},
        {.name = "flip_first_read_marked", .kbemu = {}, .flip = Phase::first_read, .parity = true},
        {.name = "flip_first_read_then_refused",
         .kbemu = {"--resend", "40,3"},
         .flip = Phase::first_read},
        {.name = "flip_first_read_line_errors",
         .kbemu = {"--line-errors", "401"},
         .flip = Phase::first_read},
        {.name = "flip_download", .kbemu = {}, .flip = Phase::download},
        {.name = "flip_read_back", .kbemu = {}, .flip = Phase::read_back},
        {.name = "flip_restore_after_refused",
         .kbemu = {"--resend", "40,3"},
         .flip = Phase::restore},
        // The end of a read arrives late, or the keyboard pauses in it.
        {.name = "late_end_of_read", .kbemu = {}, .pause_after = -1, .pause_us = 300'000},
        {.name = "pause_in_read", .kbemu = {}, .pause_after = 100, .pause_us = 500'000},
    };
    return list;
}

const std::vector<Route>& routes() {
    const std::string com = "/COM1:9600,O,8,1";
    static const std::vector<Route> list = {
        {"KBCOPY", Kind::tool_write, "KBCOPY", {}},
        {"KBCOPY_serial", Kind::tool_write, "KBCOPY", {com}, true},
        {"KBCOPY_W", Kind::tool_write, "KBCOPY", {"/W"}},
        {"KBCOPY_X_serial", Kind::tool_write, "KBCOPY", {"/X", com}, true},
        {"KBCOPY_S", Kind::tool_write, "KBCOPY", {"/S"}},
        {"KBCOPY_S_serial", Kind::tool_write, "KBCOPY", {"/S", com}, true},
        {"KTBCOPY", Kind::tool_write, "KTBCOPY", {}},
        {"KTBCOPY_serial", Kind::tool_write, "KTBCOPY", {com}, true},
        {"KTBCOPY_S_serial", Kind::tool_write, "KTBCOPY", {"/S", com}, true},
        {"KTBCOPY_LED", Kind::tool_write, "KTBCOPY-LED", {}},
        {"KTBCOPY_LED_serial", Kind::tool_write, "KTBCOPY-LED", {com}, true},
        {"KTBCOPY_LED_S", Kind::tool_write, "KTBCOPY-LED", {"/S"}},
        {"KTBREAD", Kind::tool_read, "KTBREAD", {}},
        {"KTBREAD_serial", Kind::tool_read, "KTBREAD", {com}, true},
        {"KBREAD", Kind::tool_read, "KBREAD", {}},
        {"KBREAD_dump", Kind::tool_dump, "KBREAD", {"/@"}},
        {"editor_write", Kind::editor_write, nullptr, {}},
        {"editor_write_serial", Kind::editor_write, nullptr, {}, true},
        {"editor_write_led", Kind::editor_write, nullptr, {}, false, true},
        {"editor_read", Kind::editor_read, nullptr, {}},
        {"editor_read_serial", Kind::editor_read, nullptr, {}, true},
        {"editor_read_led", Kind::editor_read, nullptr, {}, false, true},
    };
    return list;
}

struct Case {
    Route route;
    Fault fault;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.route.name << " " << c.fault.name;
}

// Every route against every fault that can touch it: line errors exist on a serial port only,
// and garbled digits only where the keyboard's table is read.
bool safe(const Route& r) {
    return std::find(r.options.begin(), r.options.end(), "/S") != r.options.end();
}

bool on_led_carrier(const Route& r) {
    return r.led || (r.tool && std::string(r.tool) == "KTBCOPY-LED") ||
           std::find(r.options.begin(), r.options.end(), "/W") != r.options.end();
}

// Digits the keyboard sends for one read of the route's first read: the table after its magic,
// or the whole EEPROM (a dump, and the editor, which uploads everything).
long first_read_digits(const Route& r, size_t old_size) {
    const bool table = r.kind == Kind::tool_read || r.kind == Kind::tool_write;
    return table ? 2 * static_cast<long>(old_size - 4) : 2 * 8192;
}

// What the man in the middle does in a case.
tools_e2e::Tamper tamper(const Route& r, const Fault& f, size_t old_size, size_t new_size) {
    tools_e2e::Tamper t;
    const long first = first_read_digits(r, old_size);
    // A digit of the key pointer table (the first bytes of a dump and of the editor's upload
    // are the keyboard's header, which a table does not use).
    constexpr long kAt = 21;
    switch (f.flip) {
        case Phase::none:
            break;
        case Phase::first_read:
            t.keyboard_digit = kAt;
            break;
        case Phase::download:
            t.host_digit = kAt;
            break;
        case Phase::read_back:
            // The safe write reads the old table twice first, the editor once.
            t.keyboard_digit = (r.kind == Kind::editor_write ? 1 : 2) * first + kAt;
            break;
        case Phase::restore:
            t.host_digit = 2 * static_cast<long>(new_size - 4) + kAt;
            break;
    }
    t.parity = f.parity;
    t.pause_after = f.pause_after < 0 ? first : f.pause_after;
    t.pause_us = f.pause_us;
    return t;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Route& r : routes()) {
        const bool reads = r.kind != Kind::tool_write || safe(r);
        const bool reads_back = safe(r) || r.kind == Kind::editor_write;
        for (const Fault& f : faults()) {
            const std::string name = f.name;
            // Line errors exist on a serial port only.
            if ((name.find("line_errors") != std::string::npos || f.parity) && !r.serial) continue;
            if (name.starts_with("garble") && !reads) continue;
            if ((f.flip == Phase::first_read || f.pause_us > 0) && !reads) continue;
            // A plain download cannot see a changed character: the transport checksum (/X)
            // and a read-back can.
            const bool checks_download =
                safe(r) || r.kind == Kind::editor_write ||
                std::find(r.options.begin(), r.options.end(), "/X") != r.options.end();
            if (f.flip == Phase::download && (!checks_download || on_led_carrier(r))) continue;
            if (f.flip == Phase::read_back && !reads_back) continue;
            if (f.flip == Phase::restore && (!safe(r) || on_led_carrier(r))) continue;
            const bool long_windows = r.kind == Kind::editor_write || r.kind == Kind::editor_read
                                          ? !r.serial
                                          : std::string(r.tool) == "KBCOPY";
            if (f.beyond_short_windows && long_windows) continue;
            all.push_back({r, f});
        }
    }
    return all;
}

// The system clock run faster `scale` times for the editor in process: its windows (4 s per
// attempt on the cable, 0.4 s on a serial port) pass sooner, KBEMU answers in real time. A
// late answer on a loaded machine then only turns into a failure the run has to report
// truthfully, which is what is tested.
class FastClock : public platform::Clock {
  public:
    explicit FastClock(int64_t scale) : base_(platform::clock()), scale_(scale) {}
    int64_t now_us() override { return base_.now_us() * scale_; }
    int64_t time_of_day_cs() override { return base_.time_of_day_cs(); }
    int wait(pollfd* fds, nfds_t count, int64_t timeout_us) override {
        return base_.wait(fds, count, timeout_us < 0 ? -1 : (timeout_us + scale_ - 1) / scale_);
    }

  private:
    platform::Clock& base_;
    int64_t scale_;
};

// Two images hold the same table: the same size field and the same bytes after the magic.
bool same_table(const Bytes& a, const Bytes& b) {
    if (a.size() < 8 || b.size() < 8) return false;
    const size_t size = static_cast<size_t>(a[6] << 8 | a[7]);
    return size >= 8 && size <= a.size() && size <= b.size() &&
           static_cast<size_t>(b[6] << 8 | b[7]) == size &&
           std::equal(a.begin() + 4, a.begin() + static_cast<long>(size), b.begin() + 4);
}

class FaultMatrix : public editor_test::EditorTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_EQ(run("ktbc", {"birch_us.kts"}, "", copy_example("birch_us")).exit_code, 0);
        ASSERT_EQ(run("ktbc", {"cedar.kts"}, "", copy_example("cedar")).exit_code, 0);
        new_ = read_file(dir_.file("birch_us.ktb"));
        old_ = read_file(dir_.file("cedar.ktb"));
        ASSERT_EQ(new_.size(), 580u);
        write_file(dir_.file("new.ktb"), new_);
        write_file(dir_.file("old.ktb"), old_);
    }
    void TearDown() override {
        unsetenv("KTBKBD");
        unsetenv("KTBCOM1");
        EditorTest::TearDown();
    }
    std::string copy_example(const char* name) {
        const char* src = std::getenv("KTB_SOURCE");
        const std::string from =
            std::string(src ? src : KTB_SOURCE_DIR) + "/examples/" + name + ".kts";
        write_file(dir_.file(std::string(name) + ".kts"), read_file(from));
        return dir_.path();
    }
    // KBEMU with the old table (or the EEPROM kept in `eeprom`), keeping its EEPROM there.
    std::unique_ptr<KbemuProcess> keyboard(const std::vector<std::string>& faults,
                                           const std::string& eeprom, const std::string& sock) {
        std::vector<std::string> args{"--socket", dir_.file(sock), "--eeprom",
                                      eeprom,     "--image",       dir_.file("old.ktb")};
        args.insert(args.end(), faults.begin(), faults.end());
        auto p = std::make_unique<KbemuProcess>(KbemuProcess::bin_dir(), args);
        EXPECT_FALSE(p->path().empty());
        return p;
    }
    // What KTBREAD finds in a keyboard without faults that starts with the EEPROM left behind.
    // A read that a loaded machine cut short (a second without a digit) is tried again: the
    // check is not what is tested.
    Bytes keyboard_table() {
        Result r;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto kb = keyboard({}, dir_.file("eeprom"), "check.sock");
            r = run("KTBREAD", {"found"}, kb->path(), dir_.path());
            if (r.exit_code == 0) return read_file(dir_.file("FOUND.KTB"));
        }
        ADD_FAILURE() << "KTBREAD could not read the keyboard: " << r.out << r.err;
        return {};
    }
    Claim tool_write(const Route& route, const std::string& line, std::string& said);
    Claim editor_write(const Route& route, const std::string& line, Bytes& written,
                       std::string& said);
    std::vector<std::string> editor_transfer(int (*transfer)());

    Scratch dir_;
    Bytes new_, old_;
};

// A tool ends with one of its documented exit codes, and without a sanitizer's report.
void expect_documented_end(const Result& r, std::initializer_list<int> codes,
                           const std::string& said) {
    EXPECT_NE(std::find(codes.begin(), codes.end(), r.exit_code), codes.end()) << said;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << said;
}

Claim FaultMatrix::tool_write(const Route& route, const std::string& line, std::string& said) {
    auto args = route.options;
    args.push_back("new");
    const Result r = run(route.tool, args, line, dir_.path());
    said = "exit " + std::to_string(r.exit_code) + "\n" + r.out + r.err;
    expect_documented_end(r, {0, 5, 6, 7}, said);
    // A backup said to be kept holds the keyboard's table from before.
    const std::string kept = "Old table kept in '";
    if (const size_t at = r.out.find(kept); at != std::string::npos) {
        const size_t from = at + kept.size();
        const std::string name = r.out.substr(from, r.out.find('\'', from) - from);
        EXPECT_TRUE(same_table(read_file(dir_.file(name)), old_))
            << "a backup holds another table\n"
            << said;
    }
    switch (r.exit_code) {
        case 0:
            return Claim::new_table;
        case 6:
            return Claim::old_table;
        case 5:
            // Nothing went out beyond the opening: the table is as it was.
            if (r.out.find("now unknown") == std::string::npos &&
                r.out.find("not possible.") != std::string::npos)
                return Claim::old_table;
            return Claim::unknown;
        default:
            return Claim::unknown;
    }
}

// Runs a transfer of the editor; returns the screen of its box (the last answer it waited for).
std::vector<std::string> FaultMatrix::editor_transfer(int (*transfer)()) {
    editor_test::run_answering(con, transfer, 4);
    return con.snapshots().empty() ? std::vector<std::string>(25) : con.snapshots().back();
}

// The transfer box's rows, one a line.
std::string screen_text(const std::vector<std::string>& screen) {
    std::string s;
    for (int row = 1; row <= 7; ++row) s += editor_test::box_row(screen, row) + "\n";
    return s;
}

void attach_editor(const Route& route, const std::string& line) {
    setenv("KTBKBD", line.c_str(), 1);
    setenv("KTBCOM1", line.c_str(), 1);
    kblink::reset();
    if (route.serial) {
        use_interface.interface = 1;
        com_parameter_string = "COM1:9600,O,8,1";
    }
    if (route.led) msdos_mode = 0;
}

Claim FaultMatrix::editor_write(const Route& route, const std::string& line, Bytes& written,
                                std::string& said) {
    load_table_from_image(new_.data(), static_cast<int>(new_.size()), kReadAll);
    written = editor_test::current_image();
    attach_editor(route, line);
    const auto screen = editor_transfer(ktb_write);
    said = screen_text(screen);
    if (editor_test::shows(screen, "writing ... done.")) return Claim::new_table;
    if (editor_test::shows(screen, "holds its old table")) return Claim::old_table;
    if (editor_test::shows(screen, "table is unknown")) return Claim::unknown;
    // Nothing was sent.
    if (editor_test::shows(screen, " 0 bytes written")) return Claim::old_table;
    return Claim::unknown;
}

TEST_P(FaultMatrix, WhatARunSaysAgreesWithTheKeyboard) {
    const Route& route = GetParam().route;
    const Fault& fault = GetParam().fault;
    const bool clean = std::string(fault.name) == "none";
    platform::set_clock(nullptr);  // the fixture's fake clock would make every wait free
    FastClock fast(clean ? 1 : 10);
    const platform::ScopedClock use_fast(fast);
    editor_test::open_main_frame();

    // The file or table that was there before a read.
    const Bytes previous = tools_e2e::image(450, 9);
    Claim claim = Claim::unknown;
    bool read_done = false;  // a read said it read the table
    std::string said;
    Bytes wanted = new_;  // what a successful write leaves
    {
        auto kb = keyboard(fault.kbemu, dir_.file("eeprom"), "kb.sock");
        std::unique_ptr<tools_e2e::LineRelay> relay;
        if (fault.relayed()) {
            relay = std::make_unique<tools_e2e::LineRelay>(
                kb->path(), dir_.file("relay.sock"),
                tamper(route, fault, old_.size(), new_.size()));
            ASSERT_FALSE(relay->path().empty());
        }
        const std::string line = relay ? relay->path() : kb->path();
        switch (route.kind) {
            case Kind::tool_write:
                claim = tool_write(route, line, said);
                break;
            case Kind::editor_write:
                claim = editor_write(route, line, wanted, said);
                break;
            case Kind::tool_read:
            case Kind::tool_dump: {
                write_file(dir_.file("BACK.KTB"), previous);
                auto args = route.options;
                args.push_back("back");
                const Result r = run(route.tool, args, line, dir_.path());
                said = "exit " + std::to_string(r.exit_code) + "\n" + r.out + r.err;
                expect_documented_end(r, {0, 4, 5}, said);
                const Bytes file = read_file(dir_.file("BACK.KTB"));
                read_done = r.exit_code == 0;
                if (r.exit_code != 0) {
                    EXPECT_EQ(file, previous) << "a failed read replaced the file\n" << said;
                } else if (route.kind == Kind::tool_dump) {
                    // The dump holds the keyboard's header in place of the magic.
                    ASSERT_GE(file.size(), old_.size()) << said;
                    EXPECT_TRUE(std::equal(old_.begin() + 4, old_.end(), file.begin() + 4)) << said;
                } else {
                    EXPECT_EQ(file, old_) << "a read said done with another table\n" << said;
                }
                break;
            }
            case Kind::editor_read: {
                load_table_from_image(previous.data(), static_cast<int>(previous.size()), kReadAll);
                const Bytes before = editor_test::current_image();
                attach_editor(route, line);
                const auto screen = editor_transfer(ktb_read);
                said = screen_text(screen);
                const Bytes loaded = editor_test::current_image();
                read_done = editor_test::shows(screen, "reading ... done.");
                if (read_done) {
                    clear_table();
                    load_table_from_image(old_.data(), static_cast<int>(old_.size()), kReadAll);
                    EXPECT_EQ(loaded, editor_test::current_image())
                        << "a read said done with another table\n"
                        << said;
                } else {
                    EXPECT_EQ(loaded, before) << "a failed read changed the table\n" << said;
                }
                break;
            }
        }
    }
    // A read never changes the keyboard; a write leaves what KTBREAD finds.
    const Bytes found = keyboard_table();
    const bool holds_new = same_table(found, wanted), holds_old = same_table(found, old_);
    if (route.kind != Kind::tool_write && route.kind != Kind::editor_write) {
        EXPECT_TRUE(holds_old) << "a read changed the keyboard\n" << said;
    } else if (claim == Claim::new_table) {
        EXPECT_TRUE(holds_new) << "success reported for a table the keyboard does not hold\n"
                               << said;
    } else if (claim == Claim::old_table) {
        EXPECT_TRUE(holds_old) << "the old table reported, another one found\n" << said;
    }
    // A keyboard without faults takes every write and gives every read.
    if (clean && (route.kind == Kind::tool_write || route.kind == Kind::editor_write)) {
        EXPECT_EQ(claim, Claim::new_table) << said;
    } else if (clean) {
        EXPECT_TRUE(read_done) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultMatrix, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.route.name) + "_" +
                                    info.param.fault.name;
                         });

}  // namespace
