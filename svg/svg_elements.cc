// SVG element writing.
#include "svg/svg_elements.h"

#include "svg/svg_text.h"

namespace svg {
namespace {

// `<tag class="cls"`, left open for the attributes that follow.
void open_element(std::string& out, std::string_view tag, std::string_view cls) {
    out += '<';
    out += tag;
    out += " class=\"";
    // Tag and class go out unescaped, so both must be free of quotes and markup characters.
    out += cls;
    out += '"';
}

}  // namespace

void append_attribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    // Rounded to hundredths, so 19.049 is written as 19.05; the result holds only digits, a minus
    // sign and a point, and needs no escaping.
    append_number(out, value);
    out += '"';
}

void append_text_element(std::string& out, std::string_view cls, double x, double y, double size,
                         std::string_view text, std::string_view tail) {
    open_element(out, "text", cls);
    append_attribute(out, "x", x);
    append_attribute(out, "y", y);
    append_attribute(out, "font-size", size);
    // Ends the start tag, so further attributes have to be appended before this.
    out += '>';
    append_escaped(out, text);
    out += tail;
    out += "</text>";
}

void append_line_element(std::string& out, std::string_view cls, double x1, double y1, double x2,
                         double y2) {
    open_element(out, "line", cls);
    append_attribute(out, "x1", x1);
    append_attribute(out, "y1", y1);
    append_attribute(out, "x2", x2);
    append_attribute(out, "y2", y2);
    // Closes the element left open by open_element; a line has no content, so no end tag follows.
    out += "/>";
}

}  // namespace svg
