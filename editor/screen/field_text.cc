// Reading typed field texts.
#include "editor/screen/field_text.h"

#include "core/image_layout.h"
#include "editor/picture/picture.h"

namespace editor {

std::string field_text(std::string_view buffer) {
    buffer = buffer.substr(0, buffer.find('\0'));
    while (!buffer.empty() && buffer.back() == ' ') buffer.remove_suffix(1);
    return std::string(buffer);
}

int key_of_name(std::string_view buffer) {
    const std::string name = field_text(buffer);
    if (name.empty()) return -1;
    const int code = key_pos_to_number(name);
    const int key = code - image::kKeyCodeBase;
    return code > 0 && key >= 0 && key < image::kKeyCount ? key : -1;
}

}  // namespace editor
