// Times the drawings of a full table: the keyboard picture, the legend sheets and the picture
// of the differences from a table with every key changed. A full table is an image just below
// 8192 bytes: every key of a Birch with levels normal, Shift, Ctrl and Alt in turn, their
// contents converted from texts such as a source holds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/image_layout.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "core/table_snapshot.h"
#include "keytext/text_to_content.h"
#include "svg/key_legends.h"
#include "svg/keyboard_svg.h"
#include "svg/legend_sheet.h"

using namespace core;

namespace {

table::Snapshot full_table(uint8_t first_code) {
    clear_table();
    reset_settings();
    matrix_size = 1;
    constexpr uint8_t kLevels[] = {0x00, 0x02, 0x04, 0x08};
    for (int i = 0; ktb_table_size() + 16 <= image::kMaxImageSize; ++i) {
        const int key = i % image::kKeyCount;
        const auto code = static_cast<uint8_t>(first_code + i % 20);
        const std::vector<uint8_t> content = {
            code, static_cast<uint8_t>(code | 0x80), 0x2A, 0x1E, 0x9E, 0xAA, 0x1F, 0x9F};
        chain_enqueue(key_assignments[key],
                      make_record(kLevels[(i / image::kKeyCount) % 4], 0x8E, 0x0B, content));
    }
    std::vector<uint8_t> img(image::kMaxImageSize, 0);
    img.resize(build_image(img));
    return table::read_snapshot(img);
}

void BM_KeyboardSvg(benchmark::State& state) {
    const table::Snapshot t = full_table(0);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = svg::keyboard_svg(t, "full.ktb");
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KeyboardSvg)->Unit(benchmark::kMicrosecond);

void BM_LegendSheets(benchmark::State& state) {
    const table::Snapshot t = full_table(0);
    size_t pages = 0;
    for (auto _ : state) pages = svg::legend_sheets(t, "full.ktb", svg::kA4, 18).size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_LegendSheets)->Unit(benchmark::kMicrosecond);

void BM_DifferenceSvg(benchmark::State& state) {
    const table::Snapshot a = full_table(0), b = full_table(1);
    std::vector<svg::Change> changes;
    for (int k = 0; k < image::kKeyCount; ++k) changes.push_back({k, "changed"});
    for (auto _ : state) {
        const std::string svg = svg::difference_svg(a, b, "a.ktb", "b.ktb", changes);
        benchmark::DoNotOptimize(svg.data());
    }
}
BENCHMARK(BM_DifferenceSvg)->Unit(benchmark::kMicrosecond);

// The texts alone, as the key dialog's conversion makes them: what the drawings spend in it.
void BM_LegendsOnly(benchmark::State& state) {
    const table::Snapshot t = full_table(0);
    size_t records = 0;
    for (const auto& k : t.keys) records += k.size();
    for (auto _ : state)
        for (int k = 0; k < image::kKeyCount; ++k) benchmark::DoNotOptimize(svg::key_legends(t, k));
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LegendsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
