// The editor's undo history on a table that fills the keyboard's EEPROM: the bytes one step
// keeps against the table's image, and the time of an undo, a redo and of recording a command.
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/image_layout.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/undo.h"

using namespace core;

using namespace editor;

namespace {

double now_us() {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Keys 0-127 with two levels each, contents sized so that the image nearly fills 8192 bytes.
void fill_table() {
    for (int k = 0; k < image::kMatrixKeys; ++k) {
        chain_enqueue(key_assignments[k],
                      make_record(0x8E, 0x00, 0x01, std::vector<uint8_t>(25, 0x1E)));
        chain_enqueue(key_assignments[k],
                      make_record(0x8E, 0x02, 0x01, std::vector<uint8_t>(24, 0x30)));
    }
    set_c_string(msr_bad_read_string, "read error #");
}

}  // namespace

int main() {
    fill_table();
    const int image_size = ktb_table_size();
    undo_reset();

    // Each step changes one level of one key, as the key dialog's Store does.
    constexpr int kSteps = kUndoLimit;
    double record_us = 0;
    for (int i = 0; i < kSteps; ++i) {
        LevelRecord* r = key_assignments[i % image::kMatrixKeys].get();
        const double start = now_us();
        undo_begin("Edit key", true);
        r->content[i / image::kMatrixKeys] = static_cast<uint8_t>(0x10 + i % 16);
        undo_end();
        record_us += now_us() - start;
    }
    const UndoFigures f = undo_figures();
    std::printf("undo history: %d steps on a table whose image is %d of %d bytes\n", f.undo_steps,
                image_size, image::kMaxImageSize);
    std::printf("  bytes per step: %.0f on average, %zu the largest (%.2f of the image)\n",
                static_cast<double>(f.bytes) / f.undo_steps, f.largest_step,
                static_cast<double>(f.largest_step) / image_size);

    double undo_us = 0, worst_undo = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double start = now_us();
        undo_step();
        const double t = now_us() - start;
        undo_us += t;
        worst_undo = std::max(worst_undo, t);
    }
    double redo_us = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double start = now_us();
        redo_step();
        redo_us += now_us() - start;
    }
    std::printf("  undo: %.1f us per step (slowest %.1f us; goal under 1000 us)\n",
                undo_us / kSteps, worst_undo);
    std::printf("  redo: %.1f us per step; recording a command that changed a key: %.1f us\n",
                redo_us / kSteps, record_us / kSteps);
    return 0;
}
