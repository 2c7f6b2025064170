// Loading and saving the ASCII convert table as a text file.
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "editor/convert/convert_data.h"
#include "editor/convert/convert_table.h"
#include "editor/files/file_commands.h"
#include "editor/screen/messages.h"
#include "platform/files.h"

namespace editor {

namespace {

// The chosen name with ".txt" added when its last component has no extension; empty when
// nothing was chosen (the requester gives the pattern back after Esc).
std::string chosen_name(const char* title, const char* action) {
    std::string name = choose_file_name("*.txt", title, action);
    if (!name.empty() && lacks_extension(name)) name += ".txt";
    return name;
}

constexpr size_t kMaxConvertFile = 64 * 1024;

}  // namespace

int save_convert_file() {
    const std::string name = chosen_name("Save file as ...", "~Enter=SAVE");
    if (name.empty()) return 0;
    if (!may_overwrite(name)) return 0;
    const std::string text = convert_file_text();
    const int error = platform::write_file_atomic(
        name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (error != 0) {
        show_error("Unable to open file for writing: %s", platform::error_text(error).c_str());
        return 0;
    }
    return 1;
}

int load_convert_file() {
    const std::string name = chosen_name("Load file", "~Enter=LOAD");
    if (name.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (const int error = platform::read_file(name, bytes, kMaxConvertFile); error != 0) {
        show_error("Unable to open file for reading: %s", std::strerror(error));
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const int line = read_convert_file_text(text); line != 0) {
        show_error("Line %d is no entry of the convert table; nothing loaded.", line);
        return 0;
    }
    return 1;
}

}  // namespace editor
