// Cap drawing. Sizes scale with the cap (a 18 mm cap is scale 1); a text takes about 0.6 of its
// font size per character, by which the texts are shrunk and then shortened to fit.
#include "svg/key_cap.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "svg/svg_elements.h"
#include "svg/svg_text.h"

namespace svg {
namespace {

constexpr double kCharWidth = 0.6;  // of the font size, an average sans-serif character
constexpr double kUnit = 18.05;     // the cap of one key step

// A text fitted to its room: the part of it kept, whether an ellipsis follows, its size.
struct Fit {
    std::string_view text;
    bool ellipsis;
    double size;
    bool empty() const { return text.empty() && !ellipsis; }
    size_t length() const { return code_points(text) + (ellipsis ? 1 : 0); }
};

// The text at `size`, shrunk down to `smallest` and then shortened to fit `width`.
Fit fit(std::string_view text, double width, double size, double smallest) {
    const auto n = static_cast<double>(code_points(text));
    if (n * kCharWidth * size > width) size = std::max(smallest, width / (n * kCharWidth));
    // A little slack, so that a text shrunk to fit exactly is not cut by rounding.
    const auto room =
        static_cast<size_t>(std::max(0.0, std::floor(width / (kCharWidth * size) + 1e-6)));
    Fit f{text, false, size};
    if (n > static_cast<double>(room)) f.text = shortened_part(text, room, f.ellipsis);
    return f;
}

void append_text(std::string& out, std::string_view cls, double x, double y, const Fit& text) {
    if (!text.empty())
        append_text_element(out, cls, x, y, text.size, text.text, text.ellipsis ? kEllipsis : "");
}

}  // namespace

const char* const kCapStyles =
    ".cap{fill:#fbfaf5;stroke:#4a4a4a;stroke-width:0.35}"
    ".free{fill:#e4e4e4;stroke:#9a9a9a;stroke-width:0.3}"
    ".changed{fill:#ffe39a;stroke:#b07800;stroke-width:0.8}"
    ".added{fill:#d8f5d0;stroke:#2e8b22;stroke-width:0.8}"
    ".removed{fill:#fbe0dc;stroke:#c0392b;stroke-width:0.8;stroke-dasharray:1.5 1}"
    "text{fill:#111}"
    ".middle{text-anchor:middle}"
    ".shift,.alt{text-anchor:start;fill:#1f4e9a}"
    ".ctrl{text-anchor:end;fill:#8a2c8a}"
    ".name{text-anchor:end;fill:#777}"
    ".marks{text-anchor:middle;fill:#b35a00;font-weight:bold}"
    ".before{text-anchor:middle;fill:#c0392b;text-decoration:line-through}";

Cap table_cap(int key, std::string_view name, const Box& box, KeyLegends legends) {
    Cap c;
    c.key = key;
    c.name = std::string(name);
    c.box = box;
    c.look = legends.assigned ? "cap" : "free";
    c.middle = std::move(legends.normal);
    c.shift = std::move(legends.shift);
    c.ctrl = std::move(legends.ctrl);
    c.alt = std::move(legends.alt);
    if (legends.key_led) c.marks += "L";
    if (legends.typematic) c.marks += c.marks.empty() ? "T" : " T";
    if (legends.make_break) c.marks += c.marks.empty() ? "M" : " M";
    c.title.reserve(legends.levels.size() + 2);
    c.title.push_back(c.name + " (key " + number(key) + ")");
    if (!legends.assigned) c.title.push_back("not assigned");
    c.title.insert(c.title.end(), std::make_move_iterator(legends.levels.begin()),
                   std::make_move_iterator(legends.levels.end()));
    return c;
}

void append_cap(std::string& out, const Cap& c) {
    const Box& b = c.box;
    const double s = std::min(b.w, b.h) / kUnit;
    const double pad = 1.0 * s;
    out += "<g class=\"key\"";
    append_attribute(out, "data-key", c.key);
    out += " data-name=\"";
    append_escaped(out, c.name);
    out += "\"><title>";
    for (size_t i = 0; i < c.title.size(); ++i) {
        if (i) out += '\n';
        append_escaped(out, c.title[i]);
    }
    out += "</title><rect class=\"";
    out += c.look;
    out += '"';
    append_attribute(out, "x", b.x);
    append_attribute(out, "y", b.y);
    append_attribute(out, "width", b.w);
    append_attribute(out, "height", b.h);
    append_attribute(out, "rx", 1.4 * s);
    out += "/>";

    const double corner = 2.9 * s, small = 2.4 * s;
    const double half = b.w / 2 - pad;
    // The marks sit in the middle of the bottom edge, between the Alt text and the name.
    const Fit marks = fit(c.marks, b.w - 2 * pad, 2.4 * s, 1.6 * s);
    const double marks_half =
        c.marks.empty() ? 0 : marks.length() * kCharWidth * marks.size / 2 + 0.5 * s;
    const double top = b.y + pad + corner * 0.8, bottom = b.y + b.h - pad;

    append_text(out, "shift", b.x + pad, top, fit(c.shift, half - 0.5 * s, corner, 2.0 * s));
    append_text(out, "ctrl", b.x + b.w - pad, top, fit(c.ctrl, half - 0.5 * s, corner, 2.0 * s));
    append_text(out, "alt", b.x + pad, bottom, fit(c.alt, half - marks_half, corner, 2.0 * s));
    append_text(out, "name", b.x + b.w - pad, bottom,
                fit(c.name, half - marks_half, small, 1.6 * s));
    append_text(out, "marks", b.x + b.w / 2, bottom, marks);

    const double cy = b.y + b.h / 2;
    const Fit middle = fit(c.middle, b.w - 2 * pad, 4.6 * s, 2.6 * s);
    if (c.before.empty()) {
        append_text(out, "middle", b.x + b.w / 2, cy + middle.size * 0.36, middle);
    } else {
        const Fit before = fit(c.before, b.w - 2 * pad, 3.6 * s, 2.2 * s);
        append_text(out, "before", b.x + b.w / 2, cy - 0.4 * s, before);
        append_text(out, "middle", b.x + b.w / 2, cy + middle.size * 0.95, middle);
    }
    out += "</g>\n";
}

}  // namespace svg
