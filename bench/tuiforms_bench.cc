// A dialog with 30 fields: CPU time per key (the field editing, the dialog's redraw and the
// composition into the video buffer) and the cells that change on the screen per key, which
// is what the terminal presenter sends. Runs on a headless console and a fake clock.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/counting_console.h"
#include "platform/clock.h"
#include "tui/dialog_engine.h"
#include "tui/frame.h"
#include "tui/keys.h"

int main() {
    using namespace tui;
    platform::FakeClock fake;
    platform::set_clock(&fake);
    CountingConsole con;
    platform::set_console(&con);
    parameter &= ~(kParShadow | kParInsert | kParSelectAll);
    wait_key(kKeyWaitInstall, nullptr);

    // Three columns of ten: input fields, check boxes and numbers.
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      " Text %d @ %02d            Box @ %02d xx    Num @ %02d     ", i, i, 10 + i,
                      20 + i);
        lines.push_back(line);
    }
    lines.push_back("@");
    lines.push_back(" @Enter=OK)  @Esc=Cancel]");
    std::vector<const char*> ptrs;
    for (const std::string& l : lines) ptrs.push_back(l.c_str());

    char text[10][13] = {}, box[10][2] = {}, num[10][7] = {};
    FieldRecord fields[30];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(text[i], sizeof text[i], "field %d", i);
        std::strcpy(box[i], "X");
        std::strcpy(num[i], "   123");
        fields[i] = {text[i], nullptr, 0, 0, kFieldAny, 12, 10, 0, 0, 0};
        fields[10 + i] = {box[i], nullptr, 0, 0, kFieldCheck, 2, 0, 0, 0, 0};
        fields[20 + i] = {num[i], nullptr, 0, 0, kFieldNumber, 6, 6, 0, 0, 0};
    }
    FormRecord form;
    form.lines = ptrs.data();
    form.row_offset = 2;
    form.column_offset = 2;
    form.line_count = static_cast<uint8_t>(ptrs.size());
    form.flags = 0x2D;
    form.hot_attr = 0x1C;
    FrameDescriptor d;
    d.height = static_cast<uint8_t>(ptrs.size() + 3);
    d.width = 70;
    d.flags = kBorderSingle | kCentre;
    d.text_attr = 0x70;
    d.border_attr = 0x7F;

    // Per round: a character and a Backspace in every text field, Space on every check box,
    // Tab between all fields, then Enter; the dialog runs again with mode 1. Each key arrives
    // on its own (1 us after the previous one was taken), as typed keys do, so the screen is
    // presented after every key.
    auto run = [&](int rounds) {
        long keys = 0;
        auto key = [&](uint16_t word) {
            con.key(word, 0, 1);
            ++keys;
        };
        for (int round = 0; round < rounds; ++round) {
            for (int f = 0; f < 30; ++f) {
                if (f < 10) {
                    key('a');
                    key(0x0E08);
                } else if (f < 20) {
                    key(' ');
                }
                key(0x0F09);
            }
            key(0x1C0D);
            form.current = 0;
            run_dialog_form(1, &d, &form, fields);
        }
        return keys;
    };
    key_wait_seconds = 1;
    run_dialog_form(0, &d, &form, fields);  // opens; the empty script times out at once
    key_wait_seconds = 0;
    double start = cpu_seconds();
    const long keys = run(200);
    const double cpu = cpu_seconds() - start;
    con.counting = true;
    con.present();
    const long counted_keys = run(20);
    const long changed = con.changed;
    const long presents = con.presents;
    run_dialog_form(2, nullptr, nullptr, nullptr);
    wait_key(kKeyWaitRemove, nullptr);

    std::printf("30-field dialog, %ld keys:\n", keys);
    std::printf("  CPU per key: %.1f us (field editing, redraw and composition)\n",
                cpu / keys * 1e6);
    std::printf("  changed screen cells per key: %.1f (%ld keys, %ld presents)\n",
                static_cast<double>(changed) / counted_keys, counted_keys, presents);
    platform::set_console(nullptr);
    platform::set_clock(nullptr);
    return 0;
}
