// Fuzz target of the configuration file reader, with its writer: bytes that apply are saved,
// and the saved file must apply again and save to the same bytes; a full 16-byte file saves
// as it was read (the expert flag as 0 or 1). Bytes that do not apply change nothing.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "editor/settings/config_file.h"
#include "editor/state.h"
#include "platform/files.h"

using namespace core;

using namespace editor;

namespace {

// The current settings as the writer saves them.
std::string saved(const std::string& path) {
    if (write_configuration(path) != 0) __builtin_trap();
    std::vector<uint8_t> bytes;
    if (platform::read_file(path, bytes, 64) != 0) __builtin_trap();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file the writer replaces, removed again when the process ends.
    static const struct Scratch {
        std::string path;
        Scratch() {
            const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
            path = std::string(dir) + "/ktb-config-fuzz-" + std::to_string(getpid()) + ".cfg";
        }
        ~Scratch() { unlink(path.c_str()); }
    } scratch;
    const std::string& path = scratch.path;
    reset_settings();
    reset_editor_state();
    const std::string before = saved(path);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!apply_configuration(bytes)) {
        if (saved(path) != before) __builtin_trap();
        return 0;
    }
    const std::string first = saved(path);
    if (first.size() != 16) __builtin_trap();
    if (size == 16) {
        std::string expected = bytes;
        expected[6] = expected[6] != 0 ? 1 : 0;
        if (first != expected) __builtin_trap();
    }
    reset_settings();
    if (!apply_configuration(first) || saved(path) != first) __builtin_trap();
    return 0;
}
