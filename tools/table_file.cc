// Reading a table file: the magic decides between image and source.
#include "tools/table_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "compiler/compile_text.h"
#include "core/image_layout.h"
#include "keytext/text_to_content.h"
#include "platform/files.h"

using namespace keytext;

namespace tools {
namespace {

// The read buffer holds one byte more than this, so a file of exactly 65536 bytes is taken while a
// longer one fills the extra byte and is refused.
constexpr size_t kMaxRead = 65536;

}  // namespace

bool load_table(const std::string& path, table::Snapshot& snapshot, std::vector<uint8_t>& image,
                std::string& error) {
    FILE* f = platform::fopen_dos(path, "rb");
    if (f == nullptr) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes(kMaxRead + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may itself change errno, so the message below names the reason of
    // the read.
    const int why = errno;
    std::fclose(f);
    if (failed || n > kMaxRead) {
        error = "'" + path + "' " +
                (failed ? "cannot be read: " + std::string(std::strerror(why))
                        : "is too large for a table");
        return false;
    }
    bytes.resize(n);
    // The length test comes first because std::equal would otherwise read past the end of a file
    // shorter than the magic.
    const bool is_image = n >= image::kMagic.size() &&
                          std::equal(image::kMagic.begin(), image::kMagic.end(), bytes.begin());
    // Without a point rfind gives npos, which min turns into the path's length, so the extension
    // is empty and the file is compiled as source.
    std::string extension = path.substr(std::min(path.rfind('.'), path.size()));
    for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (is_image) {
        image = bytes;
    } else if (extension == ".KTB") {
        error = "'" + path + "' is no key-table image (it does not start with \"Halv\")";
        return false;
    } else {
        const ktbc::CompiledText c = ktbc::compile_text(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            {text_to_scan_codes, ascii_string_to_bin});
        // A source can be free of errors and still not fit, so both are tested.
        if (c.errors != 0 || !c.fits) {
            error = "'" + path + "' does not compile:\n" + c.diagnostics +
                    (c.fits ? "" : "FATAL: ktb-file to long\n");
            return false;
        }
        image = c.image;
    }
    // Every refusal returns before this step and before image is assigned, so a failed load leaves
    // the caller's snapshot and image as they were.
    snapshot = table::read_snapshot(image);
    return true;
}

}  // namespace tools
