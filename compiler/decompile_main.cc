// Reads the image file, runs the decompiler and writes the source or the reasons it cannot.
#include "compiler/decompile_main.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/decompiler.h"
#include "core/image_layout.h"
#include "ktb_version.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace ktbc {
namespace {

constexpr const char* kUsage =
    "Usage: ktbc --decompile IMAGE [-o SOURCE] [--same-table]\n"
    "  writes a source that ktbc compiles back into IMAGE byte for byte;\n"
    "  --same-table: into an image of the same table, whatever its layout\n";
constexpr std::string_view kUsageLine =
    "Usage: ktbc --decompile IMAGE [-o SOURCE] [--same-table]\n";
constexpr size_t kMaxRead = 65536;  // far beyond any keyboard's EEPROM

// Loads the whole file and accepts it only when it begins with the image magic. Each failure
// prints its own message here, so the caller only has to return 2.
bool read_image(const std::string& name, std::vector<uint8_t>& bytes, FILE* err) {
    FILE* f = platform::fopen_dos(name, "rb");
    if (f == nullptr) {
        std::fprintf(err, "ktbc: cannot open '%s': %s\n", name.c_str(), std::strerror(errno));
        return false;
    }
    // One byte more than the limit is asked for: a file of exactly 65536 bytes gives n = 65536 and
    // passes, while a longer one gives 65537 and is refused below.
    bytes.resize(kMaxRead + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    // Saved at once, because fclose may overwrite errno before the message is printed.
    const int why = errno;
    std::fclose(f);
    if (failed) {
        std::fprintf(err, "ktbc: '%s' cannot be read: %s\n", name.c_str(), std::strerror(why));
        return false;
    }
    if (n > kMaxRead) {
        std::fprintf(err, "ktbc: '%s' is too large for a key-table image\n", name.c_str());
        return false;
    }
    bytes.resize(n);
    // A source or any other file is no image: say so instead of listing what it lacks.
    if (n < image::kMagic.size() || std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                     image::kMagic.size()) != image::kMagic) {
        std::fprintf(err, "ktbc: '%s' is not a key-table image\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int run_decompile(int argc, const char* const* argv, FILE* out, FILE* err, bool utf8) {
    std::string image_name, source_name;
    Match match = Match::kBytes;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A trailing -o without a name fails this test and ends in the usage branch at the bottom.
        // When -o is repeated, the last name counts.
        if (a == "-o" && i + 1 < argc) {
            source_name = argv[++i];
        } else if (a == "--same-table") {
            match = Match::kTable;
        } else if (a == "--help") {
            std::fputs(kUsage, out);
            return 0;
        } else if (a == "--version") {
            std::fprintf(out, "ktbc %s\n", KTB_VERSION);
            return 0;
        } else if (a.starts_with("--")) {
            std::fprintf(err, "ktbc: unknown option '%s'\n%s", argv[i], kUsageLine.data());
            return 2;
        } else if (!a.empty() && a[0] != '-' && image_name.empty()) {
            image_name = a;
        } else {
            // Reached by a second image name, an empty argument, a single-dash option and an -o
            // that has no name after it.
            std::fputs(kUsage, err);
            return 2;
        }
    }
    if (image_name.empty()) {
        std::fputs(kUsage, err);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!read_image(image_name, bytes, err)) return 2;
    Decompiled d = decompile(bytes, match, image_name);
    if (!d.ok) {
        // The error text carries its own line ends, one reason per line, so the format adds none
        // after it.
        std::fprintf(err, "ktbc: '%s' cannot be written as a source:\n%s", image_name.c_str(),
                     d.error.c_str());
        return 1;
    }
    if (utf8) d.source = platform::system_from_cp437(d.source);
    if (source_name.empty() || source_name == "-") {
        // The flush belongs to the test, since buffered output may fail, for example on a full
        // disk, only when it is flushed.
        if (std::fwrite(d.source.data(), 1, d.source.size(), out) == d.source.size() &&
            std::fflush(out) == 0)
            return 0;
        std::fprintf(err, "ktbc: the source could not be written: %s\n", std::strerror(errno));
        return 2;
    }
    // A nonzero result is the error number that the message below explains.
    if (const int e = platform::write_file_atomic(
            source_name, std::vector<uint8_t>(d.source.begin(), d.source.end()), image_name)) {
        std::fprintf(err, "ktbc: cannot write '%s': %s\n", source_name.c_str(),
                     platform::error_text(e).c_str());
        return 2;
    }
    return 0;
}

}  // namespace ktbc
