// The Edit Key dialog on a headless console: the CPU time per keystroke (field editing, the
// dialog's redraw and the composition into the video buffer) and the screen cells each
// keystroke changes, which is what the terminal presenter sends. Simple and expert form.
#include <cstdio>
#include <vector>

#include "bench/counting_console.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/keys/key_dialog.h"
#include "platform/clock.h"
#include "tui/frame.h"
#include "tui/keys.h"

using namespace core;

using namespace editor;

namespace {

constexpr uint16_t kTab = 0x0F09, kBackspace = 0x0E08, kEsc = 0x011B;
constexpr uint16_t kPgDn = 0x5100, kPgUp = 0x4900, kDown = 0x5000, kUp = 0x4800;

// One session of the dialog on key 0: typing and deleting in the assignment, the ticks toggled,
// the level changed, paging to the next level and back, then Esc. Returns the keys of the
// session that stay inside the dialog (the Esc that closes it is not counted).
long session(CountingConsole& con, bool expert) {
    long keys = 0;
    auto key = [&](uint16_t word) {
        con.key(word, 0, 1);
        ++keys;
    };
    for (int i = 0; i < 10; ++i) key('a');
    for (int i = 0; i < 10; ++i) key(kBackspace);
    key(kTab);  // position
    const int ticks = expert ? 6 : 4;
    for (int i = 0; i < ticks; ++i) {
        key(kTab);
        key(' ');
        key(' ');
    }
    key(kTab);  // the level radio, or the first selector
    key(expert ? ' ' : kDown);
    key(expert ? ' ' : kUp);
    key(kPgDn);
    key(kPgUp);
    con.key(kEsc, 0, 1);
    edit_key(0);
    return keys;
}

}  // namespace

int main() {
    platform::FakeClock fake;
    platform::set_clock(&fake);
    CountingConsole con;
    platform::set_console(&con);
    tui::parameter &= ~(tui::kParShadow | tui::kParInsert | tui::kParSelectAll);
    tui::parameter |= tui::kParHotLetters;
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    tui::key_wait_seconds = 0;
    chain_enqueue(key_assignments[0],
                  make_record(0x8E, 0x00, 0x01, std::vector<uint8_t>{0x1E, 0x9E}));
    chain_enqueue(key_assignments[0],
                  make_record(0x8E, 0x02, 0x01, std::vector<uint8_t>{0x30, 0xB0}));

    for (const bool expert : {false, true}) {
        expert_mode = expert;
        constexpr int kRounds = 200;
        long keys = 0;
        const double start = cpu_seconds();
        for (int i = 0; i < kRounds; ++i) keys += session(con, expert);
        const double cpu = cpu_seconds() - start;
        con.counting = true;
        con.changed = con.presents = 0;
        con.present();
        long counted = 0;
        for (int i = 0; i < 20; ++i) counted += session(con, expert);
        con.counting = false;
        std::printf("Edit Key dialog, %s form, %ld keys in %d sessions:\n",
                    expert ? "expert" : "simple", keys, kRounds);
        std::printf("  CPU per key: %.1f us (opening and closing the dialog included)\n",
                    cpu / keys * 1e6);
        std::printf("  changed screen cells per key: %.1f (%ld keys, %ld presents)\n",
                    static_cast<double>(con.changed) / counted, counted, con.presents);
    }
    tui::wait_key(tui::kKeyWaitRemove, nullptr);
    platform::set_console(nullptr);
    platform::set_clock(nullptr);
    return 0;
}
