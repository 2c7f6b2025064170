// Reading and writing the editor's configuration file.
#include "editor/settings/config_file.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "core/image_layout.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/state.h"
#include "platform/files.h"

using namespace core;

namespace editor {

namespace {

// Moves the settings between the global variables and a small file with one byte per setting at
// fixed offsets. Reading checks the whole content before the first assignment, so a rejected file
// leaves every setting as it was. Writing produces the 16-byte form, while reading also takes the
// 8-byte one, which leaves the model and the defaults untouched.
constexpr size_t kFullSize = 16, kShortSize = 8;
constexpr size_t kLanguage = 4, kShiftLock = 5, kExpert = 6, kInputMode = 7, kModel = 8,
                 kDefaults = 9;

// Sizes 9 to 15 count as the short form and their extra bytes are ignored. The casts matter where
// char is signed: 0xFF would be -1 and pass the upper limits. The expert byte needs no check, as
// anything but zero is applied as 1.
bool valid(const std::string& b) {
    if (b.size() < kShortSize || b.compare(0, 4, image::kMagic) != 0) return false;
    if (static_cast<uint8_t>(b[kLanguage]) >= image::kLanguageCount) return false;
    if (static_cast<uint8_t>(b[kShiftLock]) > 1 || static_cast<uint8_t>(b[kInputMode]) > 2) {
        return false;
    }
    if (b.size() < kFullSize) return true;
    if (static_cast<uint8_t>(b[kModel]) >= kModelCount) return false;
    if (b[kDefaults] < '1' || b[kDefaults] > '6') return false;
    for (size_t i = kDefaults + 1; i < kFullSize; ++i) {
        if (b[i] != 'X' && b[i] != ' ') return false;
    }
    return true;
}

}  // namespace

// Names the place read_configuration() tries first, so a saved file is found again from the same
// current directory.
std::string configuration_save_path() {
    if (const char* env = std::getenv("KTBCFG")) return env;
    return program_base_name() + ".CFG";
}

bool apply_configuration(const std::string& b) {
    if (!valid(b)) return false;
    language = static_cast<uint8_t>(b[kLanguage]);
    shift_lock = static_cast<uint8_t>(b[kShiftLock]);
    expert_mode = static_cast<uint8_t>(b[kExpert]) ? 1 : 0;
    input_mode = static_cast<uint8_t>(b[kInputMode]);
    if (b.size() >= kFullSize) {
        matrix_size = static_cast<uint8_t>(b[kModel]);
        // defaults_info may hold at most seven bytes, since 9 + 7 reaches the end of the 16.
        for (size_t i = 0; i < defaults_info.size(); ++i) {
            defaults_info[i] = static_cast<uint8_t>(b[kDefaults + i]);
        }
    }
    return true;
}

bool read_configuration() {
    std::vector<uint8_t> bytes;
    int err;
    if (const char* env = std::getenv("KTBCFG")) {
        err = platform::read_file(env, bytes, kFullSize);
    } else {
        const std::string name = program_base_name() + ".CFG";
        err = platform::read_file(name, bytes, kFullSize);
        // Tried only when the first read fails: a readable but malformed file in the current
        // directory ends the search. With KTBCFG set there is no second place.
        if (err) err = platform::read_file(program_directory() + "/" + name, bytes, kFullSize);
    }
    if (err) return false;
    return apply_configuration(std::string(bytes.begin(), bytes.end()));
}

int write_configuration(const std::string& path) {
    std::array<uint8_t, kFullSize> b{};
    for (size_t i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(image::kMagic[i]);
    b[kLanguage] = language;
    b[kShiftLock] = shift_lock;
    b[kExpert] = expert_mode;
    b[kInputMode] = input_mode;
    // Only the low byte is saved: 0x0203 is written as 3, and reading that back clears the high
    // byte.
    b[kModel] = static_cast<uint8_t>(matrix_size & 0xFF);
    for (size_t i = 0; i < defaults_info.size(); ++i) b[kDefaults + i] = defaults_info[i];
    return platform::write_file_atomic(path, b);
}

}  // namespace editor
