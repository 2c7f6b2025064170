// KTBINFO: shows what the editor makes of a key-table file, and saves or creates tables the
// way the editor does, for people and for tests.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/defaults.h"
#include "core/image_layout.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"
#include "core/table_snapshot.h"
#include "keytext/content_to_text.h"
#include "keytext/listing.h"
#include "keytext/text_to_content.h"
#include "platform/cp437.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "platform/program_cli.h"
#include "svg/keyboard_svg.h"
#include "svg/legend_sheet.h"
#include "tools/help_texts.h"
#include "tools/table_file.h"

using namespace core;

using namespace keytext;

namespace {

// Returned for each failure to read, write or accept a file; kExitUsage covers a wrong command
// line, including a size or paper that cannot be used.
constexpr int kExitFile = 1;
constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "Usage: KTBINFO FILE | KTBINFO -s IN OUT | KTBINFO -n MODEL OUT  (MODEL 0-9) | "
    "KTBINFO -l IN OUT | KTBINFO --svg|--legends TABLE [OUT.SVG]\n";

// Hands back the exit code, so a caller can leave with "return usage()".
int usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// The name is printed with an explicit length because a string_view need not end in a zero byte.
int file_error(std::string_view name, const char* reason) {
    std::fprintf(stderr, "KTBINFO: %.*s: %s\n", static_cast<int>(name.size()), name.data(), reason);
    return kExitFile;
}

// For error numbers from the platform layer. The temporary text lives until the inner call
// returns, so its c_str() stays valid while it is printed.
int file_error(std::string_view name, int err) {
    return file_error(name, platform::error_text(err).c_str());
}

// An option begins with "-", or with "/" when the word holds no further "/".
bool is_option(std::string_view arg) {
    // A lone "-" or "/" is no option. "/s" is one, "/tmp/a.ktb" is not because of its second "/",
    // and a file directly under the root, such as "/a.ktb", does count as one.
    if (arg.size() < 2) return false;
    return arg[0] == '-' || (arg[0] == '/' && arg.find('/', 1) == std::string_view::npos);
}

// `letter` must be lower case: OR with 20h folds only the argument, so 'S' (53h) becomes 's' (73h)
// and "-s", "-S", "/s" and "/S" are all the same option.
bool option_is(std::string_view arg, char letter) {
    return is_option(arg) && arg.size() == 2 && (arg[1] | 0x20) == letter;
}

// An empty span prints the label alone, so the line is still there for tests that compare the
// output.
void print_bytes(const char* label, std::span<const uint8_t> bytes) {
    std::fputs(label, stdout);
    for (uint8_t b : bytes) std::printf(" %02X", b);
    std::fputc('\n', stdout);
}

// The bytes of a zero-terminated setting string.
std::span<const uint8_t> string_bytes(std::span<const uint8_t> s) {
    // The search stops at the end of the field, so a string that fills it without a zero byte is
    // returned whole.
    return s.first(strnlen(reinterpret_cast<const char*>(s.data()), s.size()));
}

// Loads a file as the editor's Open does: at most 8192 bytes, read with flags 0x0F.
int load(std::string_view name, int& size) {
    std::vector<uint8_t> bytes;
    if (int err = platform::read_file(name, bytes, image::kMaxImageSize)) {
        return file_error(name, err);
    }
    // The editor refuses these too: anything else than an image would load as garbage.
    if (bytes.empty()) return file_error(name, "the file is empty");
    // The length test must come first: it keeps memcmp from reading past the end of a file shorter
    // than the magic.
    if (bytes.size() < image::kMagicSize ||
        std::memcmp(bytes.data(), image::kMagic.data(), image::kMagicSize) != 0)
        return file_error(name, "not a key-table file");
    // `size` and the shared table change only from here on, after the checks above have passed.
    size = static_cast<int>(bytes.size());
    load_table_from_image(bytes.data(), size, kReadAll);
    return 0;
}

// Saves the current table as the editor's Save does; `input` is the file it was loaded from.
int save(std::string_view name, std::string_view input = {}) {
    // The buffer takes its size from the current table, so the table must be complete before this
    // point. It starts as zeros, which is what any byte that build_image does not set will hold in
    // the file.
    std::vector<uint8_t> out(ktb_table_size(), 0);
    build_image(out);
    if (int err = platform::write_file_atomic(name, out, input)) return file_error(name, err);
    return 0;
}

// Writes the KTS listing of the loaded table as the editor's List, KTS-File does.
int list(std::string_view in, std::string_view out) {
    // `in` supplies only the name here; the content comes from the shared table, so load() must
    // have run before.
    const keytext::KtsListing listing = keytext::kts_listing(in, input_mode);
    const auto* bytes = reinterpret_cast<const uint8_t*>(listing.text.data());
    if (int err = platform::write_file_atomic(out, std::span(bytes, listing.text.size()), in))
        return file_error(out, err);
    // Inexact entries are only noted on the error output: the listing is already written and the
    // exit code stays 0.
    if (listing.inexact != 0)
        std::fprintf(stderr, "KTBINFO: %s\n", keytext::inexact_note(listing.inexact).c_str());
    return 0;
}

// Writes a drawing of table `input` to `out`, or to standard output when it is "-" or empty.
int write_drawing(std::string_view out, std::string_view svg, std::string_view input) {
    if (out.empty() || out == "-") {
        cli::write_out(svg);
        return cli::stdout_written() ? 0 : kExitFile;  // a lost drawing is reported
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(svg.data());
    // The drawing never replaces the table it shows.
    if (int err = platform::write_file_atomic(out, std::span(bytes, svg.size()), input))
        return file_error(out, platform::error_text(err).c_str());
    return 0;
}

// Unlike load(), this fills a Snapshot owned by the caller, which is all the drawing functions
// need. The image bytes delivered with it are dropped.
int load_drawn(std::string_view name, table::Snapshot& table) {
    std::vector<uint8_t> image;
    std::string error;
    if (!tools::load_table(std::string(name), table, image, error)) {
        std::fprintf(stderr, "KTBINFO: %s\n", error.c_str());
        return kExitFile;
    }
    return 0;
}

// KTBINFO --svg TABLE [OUT]
int draw(const std::vector<std::string_view>& args) {
    // args[0] is the option itself, so two or three words mean a table with or without an output
    // name.
    if (args.size() < 2 || args.size() > 3) return usage();
    table::Snapshot table;
    if (int rc = load_drawn(args[1], table)) return rc;
    // A missing output name is passed as "", which write_drawing takes as standard output.
    return write_drawing(args.size() == 3 ? args[2] : "", svg::keyboard_svg(table, args[1]),
                         args[1]);
}

// Page n (1-based) of a sheet written to `out`: OUT itself for the first, then OUT-n with the
// extension of OUT after the number.
std::string page_name(std::string_view out, size_t n) {
    if (n == 1) return std::string(out);
    const size_t slash = out.find_last_of('/');
    const size_t dot = out.rfind('.');
    // The last point starts an extension only if it lies in the last path part and is not that
    // part's first character. Page 2 of "out/a.svg" (slash 3, point 5) is "out/a-2.svg"; "out.d/a"
    // gives "out.d/a-2", and "out/.svg" gives "out/.svg-2".
    const size_t cut =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1)
            ? dot
            : out.size();
    return std::string(out.substr(0, cut)) + "-" + std::to_string(n) + std::string(out.substr(cut));
}

// KTBINFO --legends TABLE [OUT] [--key-mm N] [--paper a4|letter]
int legends(const std::vector<std::string_view>& args) {
    std::vector<std::string_view> files;
    double cap_mm = svg::kDefaultCapMm;
    svg::Paper paper = svg::kA4;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--key-mm") {
            // Steps on to the option's value; an option that ends the command line has none.
            if (++i == args.size()) return usage();
            const std::string value(args[i]);
            char* end = nullptr;
            cap_mm = std::strtod(value.c_str(), &end);
            // Refuses a word without a number, one with text after it such as "12mm", and sizes
            // out of range. The range test is written as a negation so that "nan" fails too, since
            // every comparison with it is false.
            if (end == value.c_str() || *end != 0 || !(cap_mm >= 5 && cap_mm <= 100)) {
                std::fputs("KTBINFO: --key-mm takes a size in mm from 5 to 100\n", stderr);
                return kExitUsage;
            }
        } else if (args[i] == "--paper") {
            if (++i == args.size()) return usage();
            std::string value(args[i]);
            // Folds letters to lower case and leaves digits alone, as 20h is already set in them:
            // "A4" becomes "a4".
            for (char& c : value) c = static_cast<char>(c | 0x20);
            if (value == svg::kA4.name) {
                paper = svg::kA4;
            } else if (value == svg::kLetter.name) {
                paper = svg::kLetter;
            } else {
                std::fputs("KTBINFO: --paper takes a4 or letter\n", stderr);
                return kExitUsage;
            }
        } else {
            // Options and file names may be mixed in any order; the first name is the table, the
            // second the output.
            files.push_back(args[i]);
        }
    }
    if (files.empty() || files.size() > 2) return usage();
    table::Snapshot table;
    if (int rc = load_drawn(files[0], table)) return rc;
    // All pages are built before the first is written, so their number is known when the output is
    // chosen.
    const std::vector<std::string> pages = svg::legend_sheets(table, files[0], paper, cap_mm);
    if (pages.empty()) {
        std::fputs("KTBINFO: not one square of that size fits on the paper\n", stderr);
        return kExitUsage;
    }
    const std::string_view out = files.size() == 2 ? files[1] : "-";
    // A device or FIFO takes one page like the standard output: further pages would be
    // regular files beside it (/dev/null-2.svg).
    struct stat st;
    // A name that does not exist yet fails stat and is treated as a regular file to be created.
    const bool stream = out == "-" || (::stat(std::string(out).c_str(), &st) == 0 &&
                                       !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
    if (stream) {
        if (pages.size() > 1) {
            std::fprintf(stderr, "KTBINFO: the sheets take %zu pages: name an output file\n",
                         pages.size());
            return kExitUsage;
        }
        return write_drawing(out, pages[0], files[0]);
    }
    // Three pages for "sheet.svg" become "sheet.svg", "sheet-2.svg" and "sheet-3.svg". The first
    // failure ends the loop, and pages written before it stay. Each name is printed only once its
    // page is written.
    for (size_t n = 1; n <= pages.size(); ++n) {
        const std::string name = page_name(out, n);
        if (int rc = write_drawing(name, pages[n - 1], files[0])) return rc;
        std::printf("%s\n", name.c_str());
    }
    return 0;
}

// Prints the shared settings and table, so load() must have filled them; `size` is passed in only
// to be printed.
void show(int size) {
    std::printf("size %d\n", size);
    // The number is printed as it is, but the mask keeps the index into the names within 0 to 7:
    // language 9 would show the name at index 1.
    std::printf("language %d %.*s %s\n", language,
                static_cast<int>(image::kLanguageNames[language & 7].size()),
                image::kLanguageNames[language & 7].data(), shift_lock ? "shift" : "caps");
    std::printf("interface %d\n", interface[0]);
    std::printf("serial %02X\n", interface[1]);
    const KeyboardModel& model = current_model();
    std::printf("model %d %.*s\n", matrix_size & 0xFF, static_cast<int>(model.name.size()),
                model.name.data());
    std::printf("expert %d\n", expert_mode ? 1 : 0);
    print_bytes("sound", sound_parameter);
    // The first three bytes of `hotkey` form one entry, the rest the other.
    print_bytes("hotkey0", std::span(hotkey).first(3));
    print_bytes("hotkey1", std::span(hotkey).subspan(3));
    std::printf("device-mode %04X\n", default_device_mode);
    std::printf("slow-output %02X\n", slow_output_speed & 0xFF);
    std::printf("typematic %02X\n", default_repeat);
    print_bytes("intinit", string_bytes(barcode_params_string));
    print_bytes("extinit", string_bytes(barcode_init_string));
    print_bytes("badread", string_bytes(msr_bad_read_string));
    print_bytes("ascii-conversion", string_bytes(ascii_conversion_string));
    // One line per level record, and none for a key without records. Key 30 with value 1Eh, mask
    // 02h, attributes 40h and content 61h 62h gives "key 30 1E 02 40 61 62 | " and then the text.
    // The pointer `r` only walks the chain, which the table goes on owning.
    for (int k = 0; k < image::kKeyCount; ++k) {
        for (const LevelRecord* r = key_assignments[k].get(); r; r = r->next.get()) {
            std::printf("key %d %02X %02X %02X", k, r->value, r->mask, r->attributes);
            // The same content is shown twice, as raw bytes and as text. Attribute bit 40h selects
            // the conversion that needs no key value.
            const auto content = content_of(*r);
            for (uint8_t b : content) std::printf(" %02X", b);
            // The content as the editor shows it, in the loaded language and lock mode.
            const std::string text = (r->attributes & 0x40) ? bin_to_ascii_string(content)
                                                            : bin2ascii(content, r->value);
            std::printf(" | %s\n", platform::for_people(text).c_str());
        }
    }
}

int run(int argc, char** argv) {
    if (const int rc = cli::long_options(argc, argv, {tools::help::kKtbinfo, kUsage, kExitUsage},
                                         {"--svg", "--legends", "--key-mm", "--paper"});
        rc >= 0)
        return rc;
    // The views point into argv, which outlives them, so nothing is copied.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // The two drawing forms leave before the shared state is prepared, as they keep their table in
    // a Snapshot.
    if (!args.empty() && args[0] == "--svg") return draw(args);
    if (!args.empty() && args[0] == "--legends") return legends(args);
    // The forms below work on the shared settings and table, which must start out empty before
    // load() or load_defaults() fills them.
    reset_settings();
    clear_table();
    // Help that was asked for ends with 0, while the same text after a wrong command line ends
    // with kExitUsage.
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "/?")) {
        std::fputs(kUsage, stderr);
        return 0;
    }
    int size = 0;
    if (args.size() == 1 && !is_option(args[0])) {
        if (int rc = load(args[0], size)) return rc;
        show(size);
        return 0;
    }
    // Only the input name is tested for looking like an option; the output name is taken as given.
    if (args.size() == 3 && option_is(args[0], 's') && !is_option(args[1])) {
        if (int rc = load(args[1], size)) return rc;
        return save(args[2], args[1]);
    }
    if (args.size() == 3 && option_is(args[0], 'l') && !is_option(args[1])) {
        if (int rc = load(args[1], size)) return rc;
        return list(args[1], args[2]);
    }
    // The model must be a single digit, so '7' gives 7 and "12" falls through to the usage text.
    if (args.size() == 3 && option_is(args[0], 'n') && args[1].size() == 1 && args[1][0] >= '0' &&
        args[1][0] <= '9') {
        matrix_size = static_cast<uint16_t>(args[1][0] - '0');
        load_defaults(0);
        // No input name is passed, since the table comes from the defaults and not from a file.
        return save(args[2]);
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    cli::start("KTBINFO", kExitFile);
    return cli::finish(run(argc, argv));
}
