// Times ktbc on a source whose image fills the 8000 bytes of a Birch keyboard: the compilation
// inside the process (lines, conversion, layout) and the whole ktbc program as a process. Peak
// memory is reported as the maximum resident set size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/check_source.h"
#include "compiler/context.h"
#include "compiler/driver.h"
#include "compiler/image_writer.h"
#include "keytext/text_to_content.h"

using namespace keytext;

// Each benchmark prepares its input before its timed loop and publishes sizes, memory peaks or
// rates as counters after it. The compile pair shares one generated source, built once on first
// use by compiling ever longer candidates in memory. The check pair shares one loaded set of
// example files, as texts for the calls inside the process and as paths for the spawned program.
// The process variants spawn the program and wait for it within every iteration, so start-up and
// exit are part of their time.
extern char** environ;

namespace {

ktbc::Converter converter() {
    // Hands the compiler the two text conversions of keytext as callbacks; full_source and both
    // in-process benchmarks use this same pair.
    ktbc::Converter c;
    c.scan_codes = text_to_scan_codes;
    c.characters = ascii_string_to_bin;
    return c;
}

// Compiles `source` in memory; returns the image size, 0 when it does not fit.
size_t compile(const std::string& source, ktbc::Compiler& c) {
    // The stream reads straight from the string's buffer without copying it. Mode "rb" never
    // writes, which is what makes the const_cast acceptable, and the string has to outlive the
    // stream.
    FILE* f = fmemopen(const_cast<char*>(source.data()), source.size(), "rb");
    // One Compiler serves many calls, so state from the previous source is cleared first. Callers
    // set out and convert once and rely on both surviving this reset.
    reset_compiler(c);
    ktbc::compile_source(c, f);
    std::fclose(f);
    std::vector<uint8_t> image;
    return ktbc::layout_image(c.image, image) ? image.size() : 0;
}

// A source of varied key lines, grown until one more line would not fit.
const std::string& full_source() {
    // The static initializer runs the growing loop once. Every step recompiles the whole source so
    // far, which is expensive, so callers fetch the result before their timing starts.
    static const std::string source = [] {
        static ktbc::Compiler c;
        c.out = std::fopen("/dev/null", "w");
        c.convert = converter();
        const std::vector<std::string> texts = {
            "\"Item {TAB}Price{ENTER}\"",   "\"{CTRL+P}rint\"",
            "\"Total: \" #36 \"{RETURN}\"", "\"Hello World\"",
            "\"{F1}{F2}{ALT065}\"",         "/C: \"{CTRL+A}Cash{CR}\""};
        std::string s = "TYPE BIR\nLANG US\nSOUND 33,40,100,400\nMSR N3,\"ERR\"\n";
        for (int n = 0;; ++n) {
            const int key = n % 128;
            const char* levels[] = {"", "+S", "+C", "+A"};
            // Builds key name, level and text. For n = 137, key is 9, which gives "A10", the level
            // is "+S" and the text is number 5, so the line reads A10+S/C: "{CTRL+A}Cash{CR}".
            // Names run from A01 to H16, and a key with the same level comes round again after 512
            // lines.
            std::string line = std::string(1, static_cast<char>('A' + key / 16)) +
                               (key % 16 < 9 ? "0" : "") + std::to_string(key % 16 + 1) +
                               levels[n / 128 % 4] + texts[n % texts.size()] + "\n";
            // The candidate is tested before it is appended, so s keeps the last version that
            // still fitted. This is the loop's only exit.
            if (compile(s + line, c) == 0) break;
            s += line;
        }
        return s;
    }();
    return source;
}

void BM_CompileInProcess(benchmark::State& state) {
    const std::string& source = full_source();
    ktbc::Compiler c;
    c.out = std::fopen("/dev/null", "w");
    c.convert = converter();
    size_t size = 0;
    for (auto _ : state) size = compile(source, c);
    std::fclose(c.out);
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes and is the high-water mark of the whole process so far,
    // so it also covers building the source and benchmarks that ran earlier.
    getrusage(RUSAGE_SELF, &usage);
    state.counters["image_bytes"] = static_cast<double>(size);
    state.counters["source_lines"] = static_cast<double>(c.line_number);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_CompileInProcess)->Unit(benchmark::kMillisecond);

// Argument 0: source and image in the temporary directory (on disk here); 1: in /dev/shm, so
// that the flush of the replaced image costs nothing.
void BM_CompileProcess(benchmark::State& state) {
    // Without /dev/shm, argument 1 falls back to the temporary directory and measures the same as
    // argument 0.
    const std::filesystem::path base =
        state.range(0) == 1 && std::filesystem::is_directory("/dev/shm")
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("ktbc-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any child opens it.
    std::ofstream(dir / "FULL.kts") << full_source();
    const std::string ktbc = std::string(KTBC_PATH);
    const std::string source = (dir / "FULL.kts").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Redirects standard output in the child only; its error messages stay visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const char* argv[] = {ktbc.c_str(), source.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, ktbc.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            state.SkipWithError("cannot start ktbc");
            break;
        }
        int status = 0;
        // Waiting puts the child's full run into the iteration and reaps it, which RUSAGE_CHILDREN
        // needs before it counts the child.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ktbc failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    rusage usage{};
    // For children, ru_maxrss is the peak of the largest one waited for so far, not a sum.
    getrusage(RUSAGE_CHILDREN, &usage);
    // The image lies beside the source under the extension .ktb, so its size must be read before
    // the directory is removed.
    state.counters["image_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "FULL.ktb"));
    state.counters["child_peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompileProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sources of examples/ and their number of lines.
struct Examples {
    // Parallel vectors: the same index means the same file in both.
    std::vector<std::string> paths, texts;
    int lines = 0;
};
const Examples& examples() {
    static const Examples e = [] {
        Examples e;
        for (const auto& entry : std::filesystem::directory_iterator(KTB_EXAMPLES_DIR)) {
            if (entry.path().extension() != ".kts") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // Counts newline characters, so a last line without one is not included.
            for (char ch : text) e.lines += ch == '\n';
            e.paths.push_back(entry.path().string());
            e.texts.push_back(std::move(text));
        }
        return e;
    }();
    return e;
}

// Milliseconds per 1,000 source lines of `seconds` spent on `iterations` passes.
double ms_per_kline(double seconds, int64_t iterations, int lines) {
    // For example, 0.5 s over 100 passes of 250 lines is 5 ms per pass, or 20 ms per 1,000 lines.
    return seconds * 1e3 / static_cast<double>(iterations) / lines * 1000.0;
}

// Every example through the checker inside the process.
void BM_CheckExamplesInProcess(benchmark::State& state) {
    const Examples& e = examples();
    const ktbc::check::CheckOptions options;
    // The sum of findings is passed to DoNotOptimize after the loop, so the checks cannot be
    // dropped as unused work.
    size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const std::string& text : e.texts)
            found += ktbc::check::check_source(text, converter(), options).size();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(found);
    state.counters["source_lines"] = e.lines;
    state.counters["ms_per_1000_lines"] = ms_per_kline(spent.count(), state.iterations(), e.lines);
}
BENCHMARK(BM_CheckExamplesInProcess)->Unit(benchmark::kMillisecond);

// One ktbc --check process over all examples, start-up included; the argument is how many
// times each example is named, so that the start-up spreads over more lines.
void BM_CheckExamplesProcess(benchmark::State& state) {
    const Examples& e = examples();
    const std::string ktbc = std::string(KTBC_PATH);
    // The array holds bare pointers into ktbc and the static examples, both of which outlive the
    // loop.
    std::vector<const char*> argv = {ktbc.c_str(), "--check"};
    for (int64_t i = 0; i < state.range(0); ++i)
        for (const std::string& p : e.paths) argv.push_back(p.c_str());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, ktbc.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                        environ) != 0) {
            state.SkipWithError("cannot start ktbc");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A single example that makes the check exit with a nonzero status ends the benchmark.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ktbc --check found errors in the examples");
            break;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    // A pass covers each example range(0) times: 250 lines with argument 20 count as 5,000.
    const int lines = e.lines * static_cast<int>(state.range(0));
    state.counters["source_lines"] = lines;
    state.counters["ms_per_1000_lines"] = ms_per_kline(spent.count(), state.iterations(), lines);
}
BENCHMARK(BM_CheckExamplesProcess)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
