// SVG elements written straight into a document's buffer: number attributes, and the text and
// line elements every drawing is made of.
#pragma once

#include <string>
#include <string_view>

namespace svg {

// Appends ` name="value"` with the value written by append_number.
void append_attribute(std::string& out, std::string_view name, double value);

// Appends `<text class="cls" x=".." y=".." font-size="..">text</text>`, the text escaped and
// followed by `tail` as it stands (an ellipsis).
void append_text_element(std::string& out, std::string_view cls, double x, double y, double size,
                         std::string_view text, std::string_view tail = {});

// Appends `<line class="cls" x1=".." y1=".." x2=".." y2=".."/>`.
void append_line_element(std::string& out, std::string_view cls, double x1, double y1, double x2,
                         double y2);

}  // namespace svg
