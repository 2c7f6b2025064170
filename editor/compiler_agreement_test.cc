// The editor and the compiler agree: key edits made in the Edit Key dialog give, through
// build_image, the same image byte for byte as ktbc gives for the equivalent source.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/settings.h"
#include "editor/keys/key_dialog.h"
#include "editor/picture/picture.h"
#include "keytext/text_to_content.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"

using namespace core;

using namespace keytext;

using namespace editor;

namespace editor_test {
namespace {

constexpr uint16_t kAltA = 0x1E00, kAltC = 0x2E00, kAltD = 0x2000, kAltL = 0x2600;
constexpr uint16_t kAltO = 0x1800, kAltP = 0x1900, kAltR = 0x1300;
constexpr uint16_t kAltS = 0x1F00, kAltW = 0x1100;

// One edit: the key, the input mode and form, the keys typed in the dialog after the assignment
// text (which is typed first), and the source line that states the same level.
struct Edit {
    const char* key;
    int mode;
    bool expert;
    const char* text;
    std::vector<uint16_t> keys;
    const char* source;
};

// One line per level record: key, value, mask, attributes, content.
std::string table_text() {
    std::string t;
    for (int k = 0; k < image::kKeyCount; ++k) {
        for (const LevelRecord* r = key_assignments[k].get(); r; r = r->next.get()) {
            char line[32];
            std::snprintf(line, sizeof line, "%3d %02X %02X %02X:", k, r->value, r->mask,
                          r->attributes);
            t += line;
            for (uint8_t b : content_of(*r)) {
                std::snprintf(line, sizeof line, " %02X", b);
                t += line;
            }
            t += "\n";
        }
    }
    return t;
}

class CompilerAgreementTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        use_dialog_keys();
    }
    void TearDown() override { EditorTest::TearDown(); }
    // Compiles `source` with the compiler; the image bytes.
    std::vector<uint8_t> compile(const std::string& source) {
        const std::filesystem::path kts = dir / "agree.kts";
        std::ofstream(kts, std::ios::binary) << source;
        ktbc::Converter convert;
        convert.scan_codes = text_to_scan_codes;
        convert.characters = ascii_string_to_bin;
        FILE* out = std::tmpfile();
        const std::string name = kts.string();
        const char* argv[] = {"ktbc", name.c_str()};
        EXPECT_EQ(ktbc::run_ktbc(2, argv, out, out, convert), 0);
        std::rewind(out);
        std::string log;
        for (int c; (c = std::fgetc(out)) != EOF;) log += static_cast<char>(c);
        std::fclose(out);
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        return file_bytes((dir / "agree.ktb").string());
    }
    ScratchDir scratch;
    const std::filesystem::path dir{scratch.path};
};

TEST_F(CompilerAgreementTest, DialogEditsGiveTheCompilersImage) {
    // The Defaults menu proposes NORMAL with Keyclick and Restore.
    const std::vector<Edit> edits = {
        {"A01", 0, false, "Hello", {}, "A01-S-C-A/K: \"Hello\""},
        {"A02", 0, false, "ab{Enter}", {kAltS}, "A02+S-C-A/K: \"ab{Enter}\""},
        {"A03", 0, false, "c", {kAltC, kAltL}, "A03+C-A: \"c\""},
        {"A04", 0, false, "x{F2}", {kAltA, kAltP}, "A04+A/K/P: \"x{F2}\""},
        // Standard key: make/break without restore; with Keyclick and Autorepeat a short entry.
        {"A05", 0, false, "{F1}", {kAltD, kAltR}, "A05/S: \"{F1}\""},
        {"A06", 0, false, "z", {kAltW}, "A06-S-C-A/K/L: \"z\""},
        // Scan codes typed in hexadecimal; characters (without restore, as the source states
        // them).
        {"B01", 1, false, "1E 9E 30 B0", {}, "B01-S-C-A/K: \"ab\""},
        {"B02", 2, true, "{CTRL+A}x{CR}", {kAltO}, "B02-S-C-A/K/C: \"{CTRL+A}x{CR}\""},
        // Expert levels: the key LED on (field 14), and Shift with Ctrl whatever Alt is.
        {"B03",
         0,
         true,
         "q",
         {kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, ' '},
         "B03+L-S-C-A/K: \"q\""},
        {"B04", 0, true, "w", {kAltS, kAltS, kAltC, kAltC, kAltA}, "B04+S+C/K: \"w\""},
        // Module strings.
        {"M1H", 0, false, "%B", {}, "M1H-S-C-A/K: \"%B\""},
        {"KLT", 2, true, "{CR}", {kAltO}, "KLT-S-C-A/K/C: \"{CR}\""},
    };
    std::string source = "TYPE BIR\nLANG US\n";
    for (const Edit& e : edits) source += std::string(e.source) + "\n";
    const std::vector<uint8_t> compiled = compile(source);
    ASSERT_GT(compiled.size(), 304u);
    // The compiled table as the editor loads and saves it; its settings stay for the edits.
    load_table_from_image(compiled, kReadAll);
    const std::vector<uint8_t> reference = current_image();
    const std::string reference_table = table_text();
    clear_table();

    for (const Edit& e : edits) {
        input_mode = static_cast<uint8_t>(e.mode);
        expert_mode = e.expert;
        defaults_info = {'1', 'X', ' ', ' ', ' ', ' ', 'X'};
        type(e.text);
        for (uint16_t k : e.keys) con.key(k);
        con.key(kEnter);
        con.key(kEsc);
        const int key = key_pos_to_number(e.key) - 10000;
        ASSERT_GE(key, 0) << e.key;
        edit_key(key);
        EXPECT_NE(key_assignments[key], nullptr) << e.key;
    }
    EXPECT_EQ(table_text(), reference_table);
    const std::vector<uint8_t> edited = current_image();
    ASSERT_EQ(edited.size(), reference.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        ASSERT_EQ(edited[i], reference[i]) << "image byte " << i;
    }
}

}  // namespace
}  // namespace editor_test
