// Times the image writer and reader on a full 8 KB table, and the reader on a hostile image
// whose 142 keys all share one chain of about 1300 records.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/image_layout.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"

using namespace core;

namespace {

// Fills the table round-robin with 10-byte levels until the image is just below 8192 bytes.
void fill_full_table() {
    clear_table();
    reset_settings();
    const std::vector<uint8_t> content = {0x2A, 0x1E, 0xAA, 0x1F, 0x20,
                                          0x21, 0x22, 0x23, 0x24, 0x25};
    for (int i = 0; ktb_table_size() + 16 <= image::kMaxImageSize; ++i) {
        const int key = i % image::kKeyCount;
        chain_enqueue(key_assignments[key],
                      make_record(static_cast<uint8_t>(i / image::kKeyCount), 0, 0x01, content));
    }
}

std::vector<uint8_t> full_image() {
    fill_full_table();
    std::vector<uint8_t> img(image::kMaxImageSize, 0);
    img.resize(build_image(img));
    return img;
}

void BM_ToEEPROM(benchmark::State& state) {
    fill_full_table();
    std::vector<uint8_t> out(image::kMaxImageSize, 0);
    int size = 0;
    for (auto _ : state) {
        size = build_image(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = size;
    state.SetBytesProcessed(state.iterations() * size);
    clear_table();
}
BENCHMARK(BM_ToEEPROM);

void BM_FromEEPROM(benchmark::State& state) {
    const std::vector<uint8_t> img = full_image();
    for (auto _ : state) load_table_from_image(img.data(), static_cast<int>(img.size()), kReadAll);
    state.counters["bytes"] = static_cast<double>(img.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(img.size()));
    clear_table();
}
BENCHMARK(BM_FromEEPROM);

void BM_FromEEPROM_SharedChain(benchmark::State& state) {
    std::vector<uint8_t> img(image::kMaxImageSize, 0);
    int n = 0;
    for (int at = image::kHeaderSize; at + 12 <= image::kMaxImageSize; at += 6, ++n) {
        image::put16(&img[at], static_cast<uint16_t>(at + 6));
        img[at + 2] = static_cast<uint8_t>(n);       // value
        img[at + 3] = static_cast<uint8_t>(n >> 8);  // mask: every record is distinct
    }
    for (int k = 0; k < image::kKeyCount; ++k) image::put16(&img[8 + 2 * k], image::kHeaderSize);
    for (auto _ : state) load_table_from_image(img.data(), static_cast<int>(img.size()), kReadAll);
    state.counters["records"] = n * image::kKeyCount;
    clear_table();
}
BENCHMARK(BM_FromEEPROM_SharedChain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
