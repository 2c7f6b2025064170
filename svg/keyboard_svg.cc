// The keyboard drawings: a header, the module lines and caps of the model, a footer that
// explains the marks and, for a comparison, lists its lines.
#include "svg/keyboard_svg.h"

#include <algorithm>
#include <array>

#include "core/models.h"
#include "svg/key_cap.h"
#include "svg/key_legends.h"
#include "svg/keyboard_layout.h"
#include "svg/svg_elements.h"
#include "svg/svg_text.h"

using namespace core;

namespace svg {
namespace {

// Lengths are in millimetres, because open_document puts the same numbers into the size in mm and
// into the viewBox.
constexpr double kMargin = 8;
// The keyboard starts at this y; the two header baselines, at 11 and 17.5, have to stay above it.
constexpr double kHeadHeight = 20;
constexpr double kLineStep = 4.8;
constexpr double kFootSize = 3.4;
// A full table's picture is about 120 KB: one buffer of that size takes it without growing.
constexpr size_t kReserve = 128 * 1024;

// drawing_model turns a number outside the models, such as -1, into 1, so the name is that of the
// keyboard drawn.
std::string model_name(int model) {
    return std::string(kModels[static_cast<size_t>(drawing_model(model))].name);
}

void append_line(std::string& out, const char* cls, double x, double y, double size,
                 std::string_view text) {
    append_text_element(out, cls, x, y, size, text);
    out += '\n';
}

// Leaves the svg element open: the caller appends the content and the closing tag. The title is
// escaped here, so it comes in unescaped; extra_styles goes in as it stands, after the shared
// rules.
void open_document(std::string& out, double width, double height, std::string_view title,
                   std::string_view extra_styles) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + number(width) +
           "mm\" height=\"" + number(height) + "mm\" viewBox=\"0 0 " + number(width) + " " +
           number(height) + "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    out += "<title>" + xml_escaped(title) + "</title>\n<style>";
    out += kCapStyles;
    out +=
        ".caption{fill:#666}.rule{stroke:#999;stroke-width:0.3}.head{font-weight:bold}"
        ".info{fill:#333}.change{fill:#222}";
    out += extra_styles;
    out += "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// The model's module lines and caps; `cap_of` makes each key's cap.
template <typename CapOf>
void append_keyboard(std::string& out, const KeyboardLayout& l, double x, double y, CapOf cap_of) {
    // The layout starts at (0, 0), so this translation alone places it. SVG paints in document
    // order, which puts the caps over the rules and captions.
    out += "<g class=\"keyboard\" transform=\"translate(" + number(x) + " " + number(y) + ")\">\n";
    for (const Rule& r : l.rules) {
        append_line_element(out, "rule", r.x1, r.y1, r.x2, r.y2);
        out += '\n';
    }
    for (const Caption& c : l.captions) append_line(out, "caption", c.x, c.y, 3.4, c.text);
    for (int key = 0; key < image::kKeyCount; ++key) {
        const Box& b = l.keys[static_cast<size_t>(key)];
        if (!b.empty()) append_cap(out, cap_of(key, b));
    }
    out += "</g>\n";
}

std::string hotkeys_line(const table::Snapshot& t) {
    return "Language " + language_text(t) + " \xC2\xB7 hot keys " + hotkey_text(t, 0) + " and " +
           hotkey_text(t, 1);
}

// Assigned keys that have no place on the model's picture, one line each: "key 115: {LWIN}".
std::vector<std::string> unplaced_lines(const table::Snapshot& t, const KeyboardLayout& l) {
    std::vector<std::string> lines;
    for (int key = 0; key < image::kKeyCount; ++key) {
        // The opposite of the test in append_keyboard, so an assigned key shows either as a cap or
        // as a line here.
        if (!l.keys[static_cast<size_t>(key)].empty()) continue;
        const KeyLegends k = key_legends(t, key);
        if (!k.assigned) continue;
        std::string line = "key " + number(key) + ": ";
        for (size_t i = 0; i < k.levels.size(); ++i) line += (i ? " \xC2\xB7 " : "") + k.levels[i];
        lines.push_back(line);
    }
    return lines;
}

// The lines under the keyboard from `y` on, as the group `cls`; returns the y after them.
double append_lines(std::string& out, const char* cls, double y,
                    const std::vector<std::string>& lines) {
    if (lines.empty()) return y;
    out += "<g class=\"" + std::string(cls) + "\">\n";
    for (const std::string& line : lines) {
        // y moves before the line is written, so the caller passes the baseline of the heading
        // above: from 100, two lines stand at 104.8 and 109.6, and 109.6 is returned.
        y += kLineStep;
        append_line(out, "change", kMargin, y, kFootSize, line);
    }
    out += "</g>\n";
    return y;
}

constexpr const char* kMarksLine =
    "L the key's LED selects a level \xC2\xB7 T typematic (repeats while held) \xC2\xB7 "
    "M make and break codes";

}  // namespace

std::string keyboard_svg(const table::Snapshot& table, std::string_view file_name) {
    const KeyboardLayout& l = keyboard_layout(table.model);
    // Gathered before any output, because the opening tag already states the height, which depends
    // on their number.
    const std::vector<std::string> unplaced = unplaced_lines(table, l);
    const double width = std::max(l.width + 2 * kMargin, 200.0);
    const double marks_y = kHeadHeight + l.height + 6;
    // The extra step is for the heading above the unplaced keys. With three of them the last
    // baseline is 4 * 4.8 = 19.2 below marks_y, and half a margin, 4 mm, follows.
    const double height =
        marks_y + (unplaced.empty() ? 0 : kLineStep * static_cast<double>(unplaced.size() + 1)) +
        kMargin / 2;
    const std::string file = utf8_for_xml(file_name);
    const std::string title = model_name(table.model) + " keyboard: " + file;
    std::string out;
    out.reserve(kReserve);
    open_document(out, width, height, title, "");
    append_line(out, "head", kMargin, kMargin + 3, 6, title);
    append_line(out, "info", kMargin, kMargin + 9.5, 3.8, hotkeys_line(table));
    append_keyboard(out, l, kMargin, kHeadHeight, [&](int key, const Box& b) {
        return table_cap(key, l.names[static_cast<size_t>(key)].data(), b, key_legends(table, key));
    });
    append_line(out, "info", kMargin, marks_y, kFootSize, kMarksLine);
    if (!unplaced.empty()) {
        append_line(out, "head", kMargin, marks_y + kLineStep, kFootSize,
                    "Assigned keys that have no place on this model's picture:");
        append_lines(out, "unplaced", marks_y + kLineStep, unplaced);
    }
    out += "</svg>\n";
    return out;
}

std::string difference_svg(const table::Snapshot& a, const table::Snapshot& b,
                           std::string_view name_a, std::string_view name_b,
                           std::span<const Change> changes) {
    // The model of `b` decides, and that of `a` counts when `b` states none. A changed key without
    // a place on this model gets no cap, but its line is still in the list below.
    const KeyboardLayout& l = keyboard_layout(b.model >= 0 ? b.model : a.model);
    std::array<std::vector<std::string>, image::kKeyCount> lines;
    // Sorted by key up front, so the cap callback finds its lines by index. Settings, with key -1,
    // are left out here and appear in the list alone.
    for (const Change& c : changes)
        if (c.key >= 0 && c.key < image::kKeyCount)
            lines[static_cast<size_t>(c.key)].push_back(utf8_from_cp437(c.text));

    const double width = std::max(l.width + 2 * kMargin, 200.0);
    const double list_top = kHeadHeight + l.height + 6 + 2 * kLineStep;
    // The heading stands at list_top and line n at n steps below it. Ten changes end 48 mm below
    // list_top, and the page ends one step and a margin later, at 60.8.
    const double height = list_top + kLineStep * static_cast<double>(changes.size() + 1) + kMargin;
    const std::string from = utf8_for_xml(name_a), to = utf8_for_xml(name_b);
    const std::string title = "Differences of " + to + " from " + from;
    std::string out;
    out.reserve(kReserve);
    open_document(out, width, height, title, "");
    append_line(out, "head", kMargin, kMargin + 3, 6, title);
    append_line(out, "info", kMargin, kMargin + 9.5, 3.8,
                model_name(l.model) + " keyboard of " + to + " \xC2\xB7 " + hotkeys_line(b));
    append_keyboard(out, l, kMargin, kHeadHeight, [&](int key, const Box& box) {
        const KeyLegends now = key_legends(b, key);
        Cap cap = table_cap(key, l.names[static_cast<size_t>(key)].data(), box, now);
        const std::vector<std::string>& mine = lines[static_cast<size_t>(key)];
        if (mine.empty()) return cap;
        const KeyLegends was = key_legends(a, key);
        // `a` is tested first: a key without records there is "added", one that `b` no longer
        // assigns is "removed", and the rest are "changed".
        cap.look = !was.assigned ? "added" : !now.assigned ? "removed" : "changed";
        // The first level whose text changed shows before and after; the corners stay empty.
        const std::array<std::pair<const std::string*, const std::string*>, 4> texts = {{
            {&was.normal, &now.normal},
            {&was.shift, &now.shift},
            {&was.ctrl, &now.ctrl},
            {&was.alt, &now.alt},
        }};
        // The normal level is the fallback when the four texts agree, for instance when just an
        // attribute or a release level changed; the cap then shows the same text twice, and the
        // title tells the difference.
        auto shown = texts[0];
        for (const auto& t : texts)
            if (*t.first != *t.second) {
                shown = t;
                break;
            }
        cap.before = *shown.first;
        cap.middle = *shown.second;
        if (cap.look == "removed") cap.middle = "removed";
        cap.shift.clear(), cap.ctrl.clear(), cap.alt.clear();
        // The change lines go in after the first title line, ahead of the levels, so table_cap
        // must have given at least one title line.
        cap.title.insert(cap.title.begin() + 1, mine.begin(), mine.end());
        return cap;
    });
    double y = kHeadHeight + l.height + 6;
    // These colours explain the looks "changed", "added" and "removed" set above; change them
    // together with the styles of those looks.
    append_line(out, "info", kMargin, y, kFootSize,
                "yellow: changed \xC2\xB7 green: only in " + to + " \xC2\xB7 red: only in " + from +
                    " \xC2\xB7 " + kMarksLine);
    y = list_top;
    append_line(out, "head", kMargin, y, 3.8,
                changes.empty() ? std::string("The tables are the same.")
                                : number(static_cast<double>(changes.size())) + " differences:");
    std::vector<std::string> listed;
    // Takes the changes in the caller's order, including settings and keys without a cap.
    for (const Change& c : changes) listed.push_back(utf8_from_cp437(c.text));
    append_lines(out, "changes", y, listed);
    out += "</svg>\n";
    return out;
}

}  // namespace svg
