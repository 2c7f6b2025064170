// Reading what was typed into the text fields of a form: the text without the blanks that pad
// it, and the key a typed position name names.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// The text in a field buffer, up to its first zero, without trailing blanks.
std::string field_text(std::string_view buffer);
// The key (0-141) that the position name typed in `buffer` names on the current model, or -1;
// an empty name names no key (the keys a model lacks have none).
int key_of_name(std::string_view buffer);

}  // namespace editor
