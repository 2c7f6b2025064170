// Reads the image file, runs the decompiler and writes the source or the reasons it cannot.
#include "compiler/decompile_main.h"

#include <string>
#include <string_view>
#include <vector>

#include "compiler/decompiler.h"
#include "core/image_layout.h"
#include "platform/files.h"

namespace ktbc {
namespace {

constexpr const char* kUsage =
    "Usage: ktbc --decompile IMAGE [-o SOURCE] [--same-table]\n"
    "  writes a source that ktbc compiles back into IMAGE byte for byte;\n"
    "  --same-table: into an image of the same table, whatever its layout\n";
constexpr size_t kMaxRead = 65536;  // far beyond any keyboard's EEPROM

bool read_image(const std::string& name, std::vector<uint8_t>& bytes, FILE* err) {
    FILE* f = platform::fopen_dos(name, "rb");
    if (f == nullptr) {
        std::fprintf(err, "ktbc: cannot open '%s'\n", name.c_str());
        return false;
    }
    // One byte more than the limit is asked for, so a file of exactly 65536 bytes passes while a
    // longer one gives n = 65537 and is refused.
    bytes.resize(kMaxRead + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || n > kMaxRead) {
        std::fprintf(err, "ktbc: '%s' %s\n", name.c_str(),
                     failed ? "cannot be read" : "is too large for a key-table image");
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

int run_decompile(int argc, const char* const* argv, FILE* out, FILE* err) {
    std::string image_name, source_name;
    Match match = Match::kBytes;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        // An -o in last place fails this test, and as it starts with '-' it ends in the usage
        // message, as does a second image name.
        if (a == "-o" && i + 1 < argc) {
            source_name = argv[++i];
        } else if (a == "--same-table") {
            match = Match::kTable;
        } else if (!a.empty() && a[0] != '-' && image_name.empty()) {
            image_name = a;
        } else {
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
    const Decompiled d = decompile(bytes, match, image_name);
    if (!d.ok) {
        std::fprintf(err, "ktbc: '%s' cannot be written as a source:\n%s", image_name.c_str(),
                     d.error.c_str());
        return 1;
    }
    if (source_name.empty()) {
        std::fwrite(d.source.data(), 1, d.source.size(), out);
        // Flushing here turns a write error that is still hidden in the buffer into exit code 2.
        return std::fflush(out) == 0 ? 0 : 2;
    }
    if (platform::write_file_atomic(source_name,
                                    std::vector<uint8_t>(d.source.begin(), d.source.end())) != 0) {
        std::fprintf(err, "ktbc: cannot write '%s'\n", source_name.c_str());
        return 2;
    }
    return 0;
}

}  // namespace ktbc
