// End-to-end: the safe write of KTBCOPY and KBCOPY (/S) against KBEMU, without faults and with
// a fault in the write, the read-back or the link. Whatever happens, the keyboard ends with the
// new table or the old one, and the exit code says which when the tool could check it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools_harness.h"

namespace tools_e2e {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kNewTable = 0, kOldTable = 6, kUnknown = 7;

class SafeWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(dir_.file("old.ktb"), old_);
        write_file(dir_.file("new.ktb"), new_);
    }
    // The keyboard holds `img` when its EEPROM carries it from the fifth byte on.
    static bool holds(const Keyboard& kb, const Bytes& img) {
        const Bytes e = kb.eeprom();
        return e.size() >= img.size() && std::equal(img.begin() + 4, img.end(), e.begin() + 4);
    }
    std::vector<std::string> keyboard(std::vector<std::string> faults) const {
        faults.insert(faults.end(), {"--image", dir_.file("old.ktb")});
        return faults;
    }
    Scratch dir_;
    const Bytes old_ = image(400, 1);
    const Bytes new_ = image(520, 2);
};

TEST_F(SafeWrite, WritesChecksKeepsTheBackupAndSkipsAnEqualTable) {
    for (const char* tool : {"KTBCOPY", "KBCOPY", "KTBCOPY-LED"}) {
        Keyboard kb(keyboard({}));
        const Result r = run(tool, {"/S", "new"}, kb.path(), dir_.path());
        EXPECT_EQ(r.exit_code, kNewTable) << tool << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("New table written and checked.\n"), std::string::npos) << r.out;
        EXPECT_TRUE(holds(kb, new_)) << tool;
        EXPECT_EQ(read_file(dir_.file("NEW.BAK")), old_) << tool;

        // The same table again: read, found equal, nothing written.
        const Result again = run(tool, {"/S:kept", "new"}, kb.path(), dir_.path());
        EXPECT_EQ(again.exit_code, kNewTable) << tool;
        EXPECT_NE(again.out.find("holds this table already"), std::string::npos) << again.out;
        EXPECT_EQ(read_file(dir_.file("KEPT.KTB")), new_) << tool;
        EXPECT_EQ(again.out.find("Downloading"), std::string::npos) << again.out;
        // A run that changes nothing keeps the backup of the run that did.
        ASSERT_EQ(run(tool, {"/S", "new"}, kb.path(), dir_.path()).exit_code, kNewTable) << tool;
        EXPECT_EQ(read_file(dir_.file("NEW.BAK")), old_) << tool;
    }
    // On a serial port too.
    Keyboard kb(keyboard({}));
    const Result r = run("KBCOPY", {"/COM1:9600,O,8,1", "/S", "new"}, kb.path(), dir_.path());
    EXPECT_EQ(r.exit_code, kNewTable) << r.out << r.err;
    EXPECT_TRUE(holds(kb, new_));
}

// A backup that cannot be written stops the write before anything is sent, and says why.
TEST_F(SafeWrite, AnUnwritableBackupWritesNothingAndNamesTheReason) {
    ASSERT_EQ(::mkdir(dir_.file("NEW.BAK").c_str(), 0755), 0);
    Keyboard kb(keyboard({}));
    const Result r = run("KTBCOPY", {"/S", "new"}, kb.path(), dir_.path());
    EXPECT_EQ(r.exit_code, kOldTable) << r.out << r.err;
    EXPECT_NE(r.err.find("Can't write the backup"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NEW.BAK: Is a directory"), std::string::npos) << r.err;
    EXPECT_TRUE(holds(kb, old_));
}

// The keyboard's received bytes at which the safe write's phases start, from a run without
// faults: the first two upload commands are the read of the old table and its check, the third
// is the read-back.
size_t read_back_start(const Bytes& received) {
    int seen = 0;
    for (size_t i = 0; i + 1 < received.size(); ++i)
        if (received[i] == 0xEF && received[i + 1] == 0x01 && ++seen == 3) return i + 1;
    return 0;
}

TEST_F(SafeWrite, FaultsEndWithTheNewOrTheOldTable) {
    size_t read_back = 0;
    {
        Keyboard kb(keyboard({}));
        ASSERT_EQ(run("KTBCOPY", {"/S", "new"}, kb.path(), dir_.path()).exit_code, 0);
        // Upload command, download command, the data, end and close, upload command.
        read_back = read_back_start(kb.received_at_least(2 + 2 + 2 * (new_.size() - 4) + 2 + 2));
        ASSERT_GT(read_back, 0u);
    }
    // Bytes the keyboard sends: the first upload and its check (each two acknowledgements, the
    // digits and the end code), then one acknowledgement per byte of the write.
    const long first_read = 2 * (3 + 2 * (old_.size() - 4));
    const long write = 4 + 2 * (new_.size() - 4);
    struct Case {
        const char* what;
        const char* tool;
        std::vector<std::string> faults;
        int exit_code;
        bool ends_new;
        const char* says;    // the last line of the output
        bool backup = true;  // the first read succeeded and left the backup
    };
    const Case cases[] = {
        {"write refused halfway: KTBCOPY stops, the old table stays",
         "KTBCOPY",
         {"--resend", "40,3"},
         kOldTable,
         false,
         "The new table was not taken: the keyboard holds its old table.\n"},
        {"write refused halfway: KBCOPY goes on and leaves a wrong table, which is restored",
         "KBCOPY",
         {"--resend", "40,3"},
         kOldTable,
         false,
         "Old table restored.\n"},
        {"read-back refused once: read again, the new table is checked",
         "KTBCOPY",
         {"--resend", std::to_string(read_back) + ",3"},
         kNewTable,
         true,
         "New table written and checked.\n"},
        {"link lost in the read-back: the new table cannot be checked",
         "KTBCOPY",
         {"--silence", std::to_string(first_read + write + 30)},
         kUnknown,
         true,
         "The old table, read twice alike before the write, is in 'NEW.BAK'.\n"},
        {"link lost in the first read: nothing written",
         "KTBCOPY",
         {"--silence", "100"},
         kOldTable,
         false,
         "nothing written, the old table stays.\n",
         false},
        {"link lost during the write",
         "KTBCOPY",
         {"--silence", std::to_string(first_read + 50)},
         kUnknown,
         false,
         "The old table, read twice alike before the write, is in 'NEW.BAK'.\n"},
    };
    for (const Case& c : cases) {
        Keyboard kb(keyboard(c.faults));
        const Result r = run(c.tool, {"/S", "new"}, kb.path(), dir_.path());
        EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.out << r.err;
        EXPECT_TRUE(holds(kb, c.ends_new ? new_ : old_)) << c.what << "\n" << r.out;
        EXPECT_TRUE(r.out.ends_with(c.says)) << c.what << "\n" << r.out;
        EXPECT_EQ(read_file(dir_.file("NEW.BAK")), c.backup ? old_ : Bytes{}) << c.what;
        std::remove(dir_.file("NEW.BAK").c_str());
    }
}

// The backup may be any path; one that is the table itself is refused before anything is
// sent, as the table would be overwritten by the keyboard's old one.
TEST_F(SafeWrite, BackupPaths) {
    ASSERT_EQ(std::system(("mkdir -p " + dir_.file("sub/dir") + " " + dir_.file("abs")).c_str()),
              0);
    for (const std::string& backup : {std::string("sub/dir/old"), dir_.file("abs/old")}) {
        Keyboard kb(keyboard({}));
        const Result r = run("KTBCOPY", {"/S:" + backup, "new"}, kb.path(), dir_.path());
        EXPECT_EQ(r.exit_code, kNewTable) << backup << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("New table written and checked.\n"), std::string::npos) << r.out;
        EXPECT_TRUE(holds(kb, new_)) << backup;
        const std::string where = backup[0] == '/' ? backup : dir_.file(backup);
        EXPECT_EQ(read_file(where.substr(0, where.size() - 3) + "OLD.KTB"), old_) << backup;
    }
    write_file(dir_.file("X.BAK"), new_);
    struct Refused {
        std::vector<std::string> args;
        const char* file;
    } refused[] = {{{"/S:new", "new"}, "NEW.KTB"},
                   {{"/s:NEW.ktb", "new"}, "NEW.KTB"},
                   {{"/S", "x.bak"}, "X.BAK"}};
    for (const Refused& c : refused) {
        Keyboard kb(keyboard({}));
        const Result r = run("KBCOPY", c.args, kb.path(), dir_.path());
        EXPECT_EQ(r.exit_code, 1) << c.args[0] << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, std::string("Error: the backup '") + c.file +
                             "' is the table to be written: nothing written.\n");
        EXPECT_TRUE(kb.received().empty()) << c.args[0];
    }
    EXPECT_EQ(read_file(dir_.file("new.ktb")), new_);
    EXPECT_EQ(read_file(dir_.file("X.BAK")), new_);

    // A failed write is undone from the backup file: the standard output, a device or a FIFO
    // could not give the old table back, so they are refused too.
    ASSERT_EQ(::symlink("/dev/null", dir_.file("NULL.KTB").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir_.file("PIPE.KTB").c_str(), 0600), 0);
    for (const char* backup : {"-", "NULL.KTB", "PIPE.KTB"}) {
        Keyboard kb(keyboard({}));
        const Result r =
            run("KBCOPY", {std::string("/S:") + backup, "new"}, kb.path(), dir_.path());
        EXPECT_EQ(r.exit_code, 1) << backup << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "") << backup;
        EXPECT_EQ(r.err, std::string("Error: the backup '") + backup +
                             "' is not a regular file: nothing written.\n");
        EXPECT_TRUE(kb.received().empty()) << backup;
    }
}

// A run after one that left the keyboard's table unknown (exit 7) finds another table in the
// keyboard: the first backup, the only copy of the old table, is kept, and the keyboard's table
// goes to the next free name, which the run names.
TEST_F(SafeWrite, ARunAfterAFailedOneKeepsTheFirstBackup) {
    const long first_read = 2 * (3 + 2 * (old_.size() - 4));
    {
        Keyboard kb(keyboard({"--silence", std::to_string(first_read + 50)}));
        const Result r = run("KTBCOPY", {"/S", "new"}, kb.path(), dir_.path());
        ASSERT_EQ(r.exit_code, kUnknown) << r.out << r.err;
        ASSERT_EQ(read_file(dir_.file("NEW.BAK")), old_);
    }
    const Bytes other = image(450, 5);
    write_file(dir_.file("other.ktb"), other);
    Keyboard kb({"--image", dir_.file("other.ktb")});
    const Result r = run("KTBCOPY", {"/S", "new"}, kb.path(), dir_.path());
    EXPECT_EQ(r.exit_code, kNewTable) << r.out << r.err;
    EXPECT_EQ(read_file(dir_.file("NEW.BAK")), old_);
    const std::string kept = "Old table kept in '";
    const size_t at = r.out.find(kept);
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t from = at + kept.size();
    const std::string name = r.out.substr(from, r.out.find('\'', from) - from);
    EXPECT_NE(name, "NEW.BAK");
    EXPECT_EQ(read_file(dir_.file(name.substr(name.rfind('/') + 1))), other) << name;
}

}  // namespace
}  // namespace tools_e2e
