// Fuzz target of the whole editor: the input bytes choose keys and mouse gestures as the soak
// test's random input does, the editor runs on them in a scratch directory holding one table,
// then leaves. A hang, a frame or region leak (the console aborts), a damaged file or a frame
// left open traps.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/state.h"
#include "kblink/link.h"
#include "platform/clock.h"
#include "testing/editor_soak.h"
#include "testing/tui_reset.h"
#include "tui/keys.h"

using namespace core;

using namespace editor;

namespace {

// The scratch directory with the table the editor opens, made once for the process.
struct Scratch {
    std::string dir;
    std::vector<uint8_t> table;
    Scratch() {
        char pattern[] = "/tmp/ktbedit-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir = pattern;
        clear_table();
        reset_settings();
        std::array<uint8_t, image::kMaxImageSize> buffer{};
        table.assign(buffer.begin(), buffer.begin() + build_image(buffer));
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    // Back to an empty directory with the one table.
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(scratch.dir, ignored)) {
        std::filesystem::remove_all(e.path(), ignored);
    }
    if (platform::write_file_atomic(scratch.dir + "/TABLE.KTB", scratch.table) != 0) std::abort();
    const soak::Files before = soak::read_files(scratch.dir);

    platform::FakeClock clock;
    platform::set_clock(&clock);
    tui::reset_library();
    kblink::reset();
    clear_table();
    reset_settings();
    reset_editor_state();
    modified = 0;
    const std::filesystem::path cwd = std::filesystem::current_path();  // the run moves into dir
    {
        soak::SoakConsole console(std::span(data, size));
        // Seed 0: no keyboard, the table named on the command line.
        if (soak::run_editor(console, 0, scratch.dir, {"TABLE.KTB"}) != 0) __builtin_trap();
        tui::wait_key(tui::kKeyWaitRemove, nullptr);
        platform::set_console(nullptr);
    }
    platform::set_clock(nullptr);
    std::filesystem::current_path(cwd, ignored);
    if (!soak::check_files(before, soak::read_files(scratch.dir)).empty()) __builtin_trap();
    return 0;
}
