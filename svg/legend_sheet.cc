// Legend sheet pages: a header line, then the squares row by row from the top left, each with
// its cap drawing and four pairs of cut marks that run from its corners into the gaps.
#include "svg/legend_sheet.h"

#include <cmath>

#include "core/image_layout.h"
#include "core/models.h"
#include "svg/key_cap.h"
#include "svg/key_legends.h"
#include "svg/keyboard_layout.h"
#include "svg/svg_elements.h"
#include "svg/svg_text.h"

using namespace core;

namespace svg {
namespace {

constexpr double kHeader = 8;     // mm of the page's header line
// Marks end 0.8 + 2.2 = 3 mm out from the corner, so those of neighbouring squares stay apart only
// while kCapGap is more than 6, and the page margin needs room for them too.
constexpr double kMarkGap = 0.8;  // between a square's corner and its cut marks
constexpr double kMarkLength = 2.2;
// A full page of 18 mm squares is about 100 KB.
constexpr size_t kPageReserve = 128 * 1024;

// n squares need n - 1 gaps, so one gap is added to the room before dividing. With a gap of 6,
// squares of 18 in a room of 186 give 192 / 24 = 8.
int fitting(double room, double cap_mm) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(cap_mm > 0)) return 0;
    return static_cast<int>(std::floor((room + kCapGap) / (cap_mm + kCapGap)));
}

void append_cut_marks(std::string& out, const Box& b) {
    const double a = kMarkGap, l = kMarkGap + kMarkLength;
    for (const double x : {b.x, b.x + b.w}) {
        // Exact comparison works because x is a copy of one of the two edges. For a square from 20
        // to 38, the right-hand marks run from 38.8 to 41.
        const double out_x = x == b.x ? -1 : 1;
        for (const double y : {b.y, b.y + b.h}) {
            const double out_y = y == b.y ? -1 : 1;
            append_line_element(out, "cut", x + out_x * a, y, x + out_x * l, y);
            append_line_element(out, "cut", x, y + out_y * a, x, y + out_y * l);
        }
    }
    out += '\n';
}

}  // namespace

int caps_across(const Paper& paper, double cap_mm) {
    return fitting(paper.width - 2 * kSheetMargin, cap_mm);
}

// Takes off the header line, as the squares in legend_sheets start below it.
int caps_down(const Paper& paper, double cap_mm) {
    return fitting(paper.height - 2 * kSheetMargin - kHeader, cap_mm);
}

std::vector<std::string> legend_sheets(const table::Snapshot& table, std::string_view file_name,
                                       const Paper& paper, double cap_mm) {
    const int across = caps_across(paper, cap_mm), down = caps_down(paper, cap_mm);
    // Besides reporting that no square fits, this keeps the divisions by per_page and across below
    // from dividing by zero.
    if (across <= 0 || down <= 0) return {};
    std::vector<int> keys;
    for (int k = 0; k < image::kKeyCount; ++k)
        if (!table.keys[static_cast<size_t>(k)].empty()) keys.push_back(k);
    const size_t per_page = static_cast<size_t>(across) * static_cast<size_t>(down);
    // Rounds up: 50 keys at 24 a page make 73 / 24 = 3 pages. Without keys there is still one
    // page, for the message.
    const size_t pages = keys.empty() ? 1 : (keys.size() + per_page - 1) / per_page;
    // Gives the key names alone; its boxes are not used, so assigned keys without a place on the
    // picture get a square too.
    const KeyboardLayout& layout = keyboard_layout(table.model);
    const std::string file = utf8_for_xml(file_name);
    const std::string model(kModels[static_cast<size_t>(drawing_model(table.model))].name);

    std::vector<std::string> out;
    for (size_t page = 0; page < pages; ++page) {
        std::string s;
        s.reserve(kPageReserve);
        const std::string w = number(paper.width), h = number(paper.height);
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w +
             "mm\" height=\"" + h + "mm\" viewBox=\"0 0 " + w + " " + h +
             "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
        const std::string head = "Legends of " + file + " (" + model + "), " + number(cap_mm) +
                                 " mm, page " + number(static_cast<double>(page + 1)) + " of " +
                                 number(static_cast<double>(pages));
        s += "<title>" + xml_escaped(head) + "</title>\n<style>";
        s += kCapStyles;
        s += ".cut{stroke:#000;stroke-width:0.2}.head{fill:#444}"
             ".sheet{fill:none;stroke:#c8c8c8;stroke-width:0.15}</style>\n";
        s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        s += "<text class=\"head\" x=\"" + number(kSheetMargin) + "\" y=\"" +
             number(kSheetMargin + 3.5) + "\" font-size=\"3.5\">" + xml_escaped(head) + "</text>\n";
        if (keys.empty())
            s += "<text x=\"" + number(kSheetMargin) + "\" y=\"" +
                 number(kSheetMargin + kHeader + 5) +
                 "\" font-size=\"5\">No key is assigned.</text>\n";
        const size_t first = page * per_page;
        for (size_t i = first; i < keys.size() && i < first + per_page; ++i) {
            const int key = keys[i];
            const auto at = static_cast<int>(i - first);
            Box b;
            // Column from the remainder, row from the quotient: with 8 across, the square with
            // index 10 is in column 2 of row 1, both counted from 0.
            b.x = kSheetMargin + (at % across) * (cap_mm + kCapGap);
            b.y = kSheetMargin + kHeader + (at / across) * (cap_mm + kCapGap);
            b.w = b.h = cap_mm;
            append_cut_marks(s, b);
            Cap cap = table_cap(key, layout.names[static_cast<size_t>(key)].data(), b,
                                key_legends(table, key));
            if (cap.name.empty()) cap.name = "key " + number(key);
            // Set after table_cap, so it replaces the look chosen there; the style above gives
            // "sheet" a thin outline and no fill.
            cap.look = "sheet";
            append_cap(s, cap);
        }
        s += "</svg>\n";
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace svg
