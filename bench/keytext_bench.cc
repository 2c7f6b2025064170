// Conversions per second in both directions: typical 16-character texts to scan codes, and
// 8-byte contents to text (with the reconversion check that bin2ascii makes).
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace {

const std::array<std::string, 4> kTexts = {
    "Hello, World 123",  // plain characters with Shift strokes
    "{CTRL+c}{F1}abcd",  // brace groups and key names
    "user@example.de!",  // characters that need AltGr on GR
    "{SHIFT+F5}{ALT6}",  // modifiers and an Alt code
};

const std::array<std::vector<uint8_t>, 4> kContents = {{
    {0x1E, 0x9E, 0x30, 0xB0, 0x2E, 0xAE, 0x20, 0xA0},  // abcd
    {0x2A, 0x1E, 0x9E, 0xAA, 0x30, 0xB0, 0x3B, 0xBB},  // Ab{F1}
    {0x1D, 0x2E, 0xAE, 0x9D, 0xE0, 0x48, 0xE0, 0xC8},  // {Ctrl+c}{Up}
    {0x38, 0x4F, 0xCF, 0x50, 0xD0, 0xB8, 0x1E, 0x9E},  // {Alt12}a
}};

void BM_TextToContent(benchmark::State& state) {
    language = static_cast<uint8_t>(state.range(0));
    shift_lock = language == 1 ? 1 : 0;
    uint8_t out[240];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            text_to_scan_codes(out, kTexts[i++ % kTexts.size()], sizeof out, 0, false));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToContent)->Arg(0)->Arg(1);

void BM_ContentToText(benchmark::State& state) {
    language = static_cast<uint8_t>(state.range(0));
    shift_lock = language == 1 ? 1 : 0;
    size_t i = 0;
    for (auto _ : state) {
        std::string text = bin2ascii(kContents[i++ % kContents.size()], 0);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContentToText)->Arg(0)->Arg(1);

void BM_ContentToTextUnchecked(benchmark::State& state) {
    language = 0;
    shift_lock = 0;
    size_t i = 0;
    for (auto _ : state) {
        std::string text = vbin2ascii(kContents[i++ % kContents.size()], 0);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContentToTextUnchecked);

}  // namespace

BENCHMARK_MAIN();
