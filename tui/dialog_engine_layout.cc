// Dialog template lines: finding field markers and buttons, laying out each field's display,
// registering mouse regions and hot letters, and drawing the lines.
#include <cstdlib>
#include <cstring>

#include "tui/cells.h"
#include "tui/dialog_engine_internal.h"
#include "tui/field_editor.h"
#include "tui/mouse.h"

namespace tui {

namespace {

// Turns template lines into positions and screen cells. layout_dialog scans all lines twice with
// walk_line in recording mode, filling the Dialog's options, buttons and hot slots and registering
// mouse regions on the second scan. draw_lines runs the same walk with a cell buffer instead, so
// what is drawn and what is clickable share one column count. Layout has to come first:
// draw_field_line and draw_button look up the positions it recorded, and a choice group's look
// depends on the option count it stores in `single`.
constexpr std::string_view kClosers = ")]}<>\xAE\xAF";

// A blank is accepted too and declares a field without a hot letter. An upper-case letter or digit
// is not, so "@Ok]" is read as a button.
bool hot_marker_char(uint8_t c) {
    return (c >= 'a' && c <= 'z') || c == 0x84 || c == 0x94 || c == 0x81 || c == 0xE1 || c == ' ';
}

// Field number of a marker at `s` ("@" h d d), or -1.
int marker_number(const char* s) {
    // The tests run left to right and a terminator fails each of them, so a short line such as
    // "@a" is never read past its end. "@a07" gives 7.
    if (s[0] != '@' || !hot_marker_char(static_cast<uint8_t>(s[1]))) return -1;
    if (s[2] < '0' || s[2] > '9' || s[3] < '0' || s[3] > '9') return -1;
    return (s[2] - '0') * 10 + s[3] - '0';
}

// Field displays are usually wider than their four-character markers. `put` writes regardless,
// while `source` drops template text that falls under a display already laid down.
struct LineCells {
    std::vector<uint16_t> cells;
    int occupied = 0;  // cells before this index were written by a field display
    void put(int at, uint8_t ch, uint8_t attr) {
        if (at < 0) return;
        // Gaps are filled with blanks of attribute 07h, so cells can be written at any column
        // without filling those before it first.
        if (static_cast<size_t>(at) >= cells.size()) cells.resize(at + 1, 0x0720);
        cells[at] = static_cast<uint16_t>(ch | (attr << 8));
    }
    void source(int at, uint8_t ch, uint8_t attr) {
        if (at >= occupied) put(at, ch, attr);
    }
};

// Visible text of a label with its "~" marks dropped.
std::string without_tildes(const char* s, size_t n) {
    // `n` limits the bytes read, marks included, so a label with marks comes out shorter than `n`;
    // callers pad the result themselves.
    std::string out;
    for (size_t i = 0; i < n && s[i]; ++i) {
        if (s[i] != '~') out += s[i];
    }
    return out;
}

struct Colours {
    uint8_t text, border, hot, hot_letters;
};

Colours colours_of(const Dialog& d) {
    Colours c;
    c.text = colour_attribute(d.frame, kColText);
    c.border = colour_attribute(d.frame, kColBorder);
    c.hot = d.form->hot_attr;
    c.hot_letters = (parameter & kParHotLetters) ? c.hot : c.text;
    return c;
}

// Attribute of a character marked with "~": letters, digits and 80h-A5h are hot only while
// hot letters are on, any other character always.
uint8_t hot_attr_of(const Colours& col, uint8_t h) {
    const bool letter = (h >= 'a' && h <= 'z') || (h >= 'A' && h <= 'Z') ||
                        (h >= '0' && h <= '9') || (h >= 0x80 && h <= 0xA5);
    return letter ? col.hot_letters : col.hot;
}

// Row, column and width are stored as bytes, hence the limits: an empty label still gets one
// clickable cell, and columns start at 1.
void register_region(int frame, int row, int column, int width, int code) {
    if (width < 1) width = 1;
    MouseRegion r;
    r.row = static_cast<uint8_t>(row);
    r.column = static_cast<uint8_t>(column < 1 ? 1 : column);
    r.height = 1;
    r.width = static_cast<uint8_t>(width > 255 ? 255 : width);
    r.code = static_cast<uint16_t>(code);
    r.type = 0;
    mousekey(frame, kMkRegister, &r);
}

// Walks one template line. With `out` the display cells are produced; with `reg` positions,
// regions and hot letters are recorded into it.
void walk_line(const Dialog& d, int line, LineCells* out, Dialog* reg) {
    const char* s = d.form->lines[line];
    const int row = d.form->row_offset + line;
    const int base = d.form->column_offset;
    const Colours col = colours_of(d);
    uint8_t attr = col.text;
    bool border_rest = false;  // "~~" put the rest of the line in the border colour
    // Display column relative to the form's column offset. It advances identically with and
    // without `out`, which keeps recorded positions in step with drawn cells.
    int dc = 0;
    auto emit = [&](uint8_t ch, uint8_t a) {
        if (out) out->source(dc, ch, a);
        ++dc;
    };
    while (*s) {
        const uint8_t c = static_cast<uint8_t>(*s);
        if (c == '~') {
            if (s[1] == '~') {
                attr = col.border;
                border_rest = true;
                s += 2;
                continue;
            }
            // A lone "~" at the end of the line marks nothing and ends the walk.
            if (!s[1]) break;
            const uint8_t h = static_cast<uint8_t>(s[1]);
            // After "~~" a marked character stays in the border colour instead of turning hot.
            emit(h, border_rest ? attr : hot_attr_of(col, h));
            s += 2;
            continue;
        }
        if (c != '@') {
            emit(c, attr);
            ++s;
            continue;
        }
        const int n = marker_number(s);
        if (n < 0) {
            // A push button: its text runs to the first closing character.
            const char* close = s + 1;
            while (*close && kClosers.find(*close) == std::string_view::npos) ++close;
            // The steps below need a closing character, since the walk resumes right after it.
            if (!*close) fatal_error(153);
            // The closing character's place in kClosers is the button number: "]" gives 1 and so
            // the code 5001. Two buttons with the same closer share one ButtonPos, and the later
            // one is kept.
            const int b = static_cast<int>(kClosers.find(*close));
            const int start = dc;
            // The "@" and the closing character become blanks. "@Ok]" at column 10 fills 10 to 13,
            // giving length 4 and a two-cell region from column 11 that covers just the text.
            emit(' ', attr);
            for (const char* p = s + 1; p < close; ++p) {
                if (*p == '~' && p + 1 < close) {
                    emit(static_cast<uint8_t>(p[1]), hot_attr_of(col, static_cast<uint8_t>(p[1])));
                    ++p;
                } else {
                    emit(static_cast<uint8_t>(*p), attr);
                }
            }
            emit(' ', attr);
            if (reg) {
                ButtonPos& bp = reg->buttons[b];
                bp.present = true;
                bp.row = row;
                bp.column = base + start;
                bp.length = dc - start;
                bp.line = line;
                if (reg->with_regions) {
                    register_region(reg->frame, row, base + start + 1, dc - start - 2,
                                    kDlgButton + b);
                }
            }
            s = close + 1;
            continue;
        }
        // `n` indexes the fields and the per-field vectors unchecked, so the dialog's count must
        // exceed the highest number in the template.
        const FieldRecord& f = d.fields[n];
        // The marker's own cell is a blank and the next one holds the bracket, so the value starts
        // two cells on.
        const int fc = base + dc + 2;  // frame column of the value
        const uint8_t hot = static_cast<uint8_t>(s[1]);
        int option = 0;
        const bool brackets = !(f.flags & kFlNoMarkers);
        // layout_dialog presets -1; later options of the same group leave the first line in place.
        if (reg) reg->field_line[n] = reg->field_line[n] < 0 ? line : reg->field_line[n];
        if (f.type < kFieldChoice) {
            s += 4;
            if (out) {
                out->put(dc, ' ', attr);
                const int w = f.width;
                const int first = f.position;
                std::string text;
                if (f.value) {
                    // A fixed field may lack a terminator, so its full length is taken; otherwise
                    // the text ends at the terminator or at `length`.
                    const size_t len = (f.flags & kFlFixed) ? f.length : strnlen(f.value, f.length);
                    text.assign(f.value, len);
                }
                text.resize(f.length, ' ');
                // The right marker tells of text beyond the view, not of free room.
                const size_t beyond = static_cast<size_t>(first + w);
                // The explicit length 2 keeps the zero byte in the set, so zero padding counts as
                // free room. With position 0 and width 10, a 12-character text shows the marker
                // and a 5-character one does not.
                const bool more =
                    beyond < text.size() &&
                    text.find_first_not_of(std::string_view(" \0", 2), beyond) != std::string::npos;
                out->put(dc + 1, brackets && first > 0 ? 0x11 : ' ', col.text);
                for (int i = 0; i < w; ++i) {
                    const int k = first + i;
                    const char ch = (f.flags & kFlHidden) || k >= f.length ? ' ' : text[k];
                    out->put(dc + 2 + i, static_cast<uint8_t>(ch), col.text);
                }
                out->put(dc + 2 + w, brackets && more ? 0x10 : ' ', col.text);
                out->occupied = dc + 3 + w;
            }
            if (reg && reg->with_regions) {
                register_region(reg->frame, row, fc - 1, f.width + 2, kDlgField + 10 * n);
            }
            // Just the marker's width is consumed. Template text under the rest of the display is
            // still walked and counted, but `occupied` keeps it from being drawn.
            dc += 4;
        } else if (f.type == kFieldChoice) {
            // The number sits right after the marker, as in "@m02 3. Text", which is option 2 with
            // code 4022. The character after "9" is ":", so ":" numbers the tenth option, both
            // here and in the value buffer.
            const bool has_number = s[4] == ' ' && ((s[5] >= '1' && s[5] <= ':') && s[6] == '.');
            option = has_number ? s[5] - '1' : 0;
            const bool single = f.single == 1;
            const bool chosen = f.value && static_cast<uint8_t>(f.value[0]) == '1' + option;
            // A single choice shows only its text, from the marker's column on.
            if (out && !single) {
                out->put(dc, ' ', attr);
                out->put(dc + 1, '(', attr);
                out->put(dc + 2, chosen ? 0x07 : ' ', attr);
                out->put(dc + 3, ')', attr);
                out->occupied = dc + 4;
            }
            s += 4;
            if (!single) dc += 4;
            // The leading blank stays while the number and the blank after it go, so " 3. Text"
            // shrinks from 8 cells to 5, the 3 that option_text_width subtracts.
            if (has_number && !numbered()) {
                emit(' ', attr);
                s += 3;  // the blank, the digit and the point; then the blank after them
                if (*s == ' ') ++s;
            } else if (has_number && s[1] == ':') {
                emit(' ', attr);
                emit('0', attr);  // the tenth option's number is the key that chooses it
                s += 2;
            }
            if (reg && reg->with_regions) {
                // `length` counts the numbered text. For " 3. Text" it is 8: with the three cells
                // of "( )" the region is 11 wide, or 8 once the number is removed. A single choice
                // has no "( )" and starts at the marker's column.
                const int w = single ? f.length - (numbered() ? 0 : 3)
                                     : (numbered() ? f.length + 3 : f.length);
                register_region(reg->frame, row, single ? fc - 2 : fc - 1, w,
                                kDlgField + 10 * n + option);
            }
        } else if (f.type == kFieldCheck) {
            if (out) {
                out->put(dc, ' ', attr);
                out->put(dc + 1, '[', attr);
                out->put(dc + 2, f.value ? static_cast<uint8_t>(f.value[0]) : ' ', attr);
                out->put(dc + 3, ']', attr);
                out->occupied = dc + 4;
            }
            s += 4;
            dc += 4;
            if (reg && reg->with_regions) {
                // The three extra cells are "[", the mark and "]"; `length` is the label's width.
                register_region(reg->frame, row, fc - 1, f.length + 3, kDlgField + 10 * n);
            }
        } else {
            s += 4;
            if (out) {
                std::string shown;
                if (f.type == kFieldAction) {
                    shown = without_tildes(f.value ? f.value : "", f.length);
                } else {
                    const char* v = f.value ? f.value : "";
                    const size_t vlen = std::strlen(v);
                    const size_t off = f.position;
                    // A scroll position at or past the end shows an empty list field instead of
                    // reading beyond the text.
                    shown = off < vlen ? without_tildes(v + off, f.length) : std::string();
                }
                // Pads or cuts to the display width, so the loop below can index every cell.
                shown.resize(f.width, ' ');
                out->put(dc, ' ', attr);
                const uint8_t open = f.type == kFieldAction ? '[' : '<';
                const uint8_t close = f.type == kFieldAction ? ']' : '>';
                // Without markers the brackets become blanks, so the value keeps its column.
                out->put(dc + 1, brackets ? open : ' ', attr);
                for (int i = 0; i < f.width; ++i) {
                    out->put(dc + 2 + i, static_cast<uint8_t>(shown[i]), attr);
                }
                out->put(dc + 2 + f.width, brackets ? close : ' ', attr);
                out->occupied = dc + 3 + f.width;
            }
            if (reg && reg->with_regions) {
                register_region(reg->frame, row, fc - 1, f.width + 2, kDlgField + 10 * n);
            }
            dc += 4;
        }
        if (reg) {
            // Each option overwrites these, so a choice group ends with its last option's
            // position; `options` keeps them all.
            reg->fields[n].row = static_cast<uint8_t>(row);
            reg->fields[n].column = static_cast<uint8_t>(fc);
            reg->options[n].push_back({row, fc, n, option});
            const int slot = hot_slot_of_char(hot);
            // When two fields claim one letter, the later in the template wins. Two-digit field
            // numbers and options 0 to 9 keep these codes within 4000 to 4999, below the button
            // codes.
            if (hot != ' ' && slot < 40) reg->hot[slot] = kDlgField + 10 * n + option;
        }
    }
}

}  // namespace

bool numbered() {
    return parameter & kParNumberedMenus;
}

int option_text_width(const FieldRecord& f) {
    return numbered() ? f.length : f.length - 3;
}

// Slots 0 to 25 are letters, 26 to 28 umlauts, 29 the question mark, 30 to 38 the digits 1 to 9
// and 39 the digit 0. Layout never fills slot 40, so looking up a key without a slot finds 0.
int hot_slot_of_char(uint8_t c) {
    c = to_lower437(c);
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c == 0x84) return 26;
    if (c == 0x94) return 27;
    if (c == 0x81) return 28;
    if (c == '?') return 29;
    if (c >= '1' && c <= '9') return 30 + c - '1';
    if (c == '0') return 39;
    return 40;
}

// Character codes and the two key ranges meet in the same slots: 1203 and "c" both give 2, 1301
// and "1" both give 30.
int hot_slot_of_code(int code) {
    if (code > 0 && code < 512)
        return code < 256 ? hot_slot_of_char(static_cast<uint8_t>(code)) : 40;
    if (code >= 1201 && code <= 1230) return code - 1201;
    if (code >= 1301 && code <= 1310) return 30 + code - 1301;
    return 40;
}

void layout_dialog(Dialog& d) {
    // The first scan counts each choice group's options, which decide how a single choice
    // is laid out; the second records positions and registers the regions.
    for (const bool regions : {false, true}) {
        // Everything recorded is cleared before each scan; otherwise the second would append every
        // option again and double the counts.
        d.options.assign(d.count, {});
        d.field_line.assign(d.count, -1);
        d.hot.fill(0);
        d.buttons = {};
        d.with_regions = regions;
        for (int i = 0; i < d.form->line_count; ++i) {
            // A lone "@" is a separator line. walk_line would take it for a button without a
            // closing character and raise the fatal error.
            if (std::strcmp(d.form->lines[i], "@") == 0) continue;
            walk_line(d, i, nullptr, &d);
        }
        for (int i = 0; i < d.count; ++i) {
            FieldRecord& f = d.fields[i];
            if (f.type == kFieldChoice) f.single = static_cast<uint8_t>(d.options[i].size());
        }
    }
}

void draw_lines(const Dialog& d, int only) {
    const FrameDescriptor& fd = frame_descriptors[d.frame];
    const int border = fd.flags & kBorderMask;
    const Colours col = colours_of(d);
    for (int i = 0; i < d.form->line_count; ++i) {
        if (only >= 0 && i != only) continue;
        const int row = d.form->row_offset + i;
        if (std::strcmp(d.form->lines[i], "@") == 0) {
            // In a single border the bar runs from edge to edge with tee pieces joining the frame.
            // Without a border it is a plain full-width line, and with other borders it leaves the
            // first and last columns alone.
            if (border == kBorderSingle) {
                std::string bar(fd.width, '\xC4');
                bar.front() = '\xC3';
                bar.back() = '\xB4';
                put_cells(d.frame, row, 1, col.border, bar);
            } else if (border == 0) {
                put_cells(d.frame, row, 1, col.border, std::string(fd.width, '\xC4'));
            } else {
                put_cells(d.frame, row, 2, col.border, std::string(fd.width - 2, '\xC4'));
            }
            continue;
        }
        LineCells lc;
        walk_line(d, i, &lc, nullptr);
        while (!lc.cells.empty() && (lc.cells.back() & 0xFF) == ' ') lc.cells.pop_back();
        // Padding with blanks wipes what a longer earlier drawing left behind. With width 40,
        // offset 2 and a border this gives 37 cells, columns 2 to 38; longer text keeps its own
        // length.
        int fill = fd.width - d.form->column_offset - 1 + (border == 0 ? 1 : 0);
        if (fill < static_cast<int>(lc.cells.size())) fill = static_cast<int>(lc.cells.size());
        lc.cells.resize(fill, static_cast<uint16_t>(' ' | (col.text << 8)));
        for (size_t k = 0; k < lc.cells.size(); ++k) {
            const int c = d.form->column_offset + static_cast<int>(k);
            // Cells outside the frame are dropped, such as the first one when the column offset is
            // 0.
            if (c < 1 || c > fd.width) continue;
            frame_cell(d.frame, row, c) = lc.cells[k];
        }
        if (!lc.cells.empty()) {
            refresh_frame_cells(d.frame, row, std::max(1, static_cast<int>(d.form->column_offset)),
                                row,
                                std::min<int>(fd.width, d.form->column_offset +
                                                            static_cast<int>(lc.cells.size()) - 1));
        }
    }
}

void draw_field_line(const Dialog& d, int field) {
    if (field < 0 || field >= d.count) return;
    // A group's options may lie on several lines, so each option's line is redrawn. A field that
    // the template does not mention has no positions and draws nothing.
    for (const FieldPos& p : d.options[field]) draw_lines(d, p.row - d.form->row_offset);
}

void draw_button(const Dialog& d, int b, bool highlighted) {
    if (b < 0 || b > 6 || !d.buttons[b].present) return;
    // Redrawing the line removes any highlight on it, which is all that switching off needs, and
    // gives the colouring below plain attributes to start from.
    draw_lines(d, d.buttons[b].line);
    if (!highlighted) return;
    const ButtonPos& bp = d.buttons[b];
    const uint8_t text = colour_attribute(d.frame, kColText);
    const uint8_t inv = colour_attribute(d.frame, kColTextInverse);
    // Hot letters keep their foreground on the highlight's background, the text colour.
    const uint8_t hot = static_cast<uint8_t>((d.form->hot_attr & 0x0F) | (inv & 0xF0));
    for (int c = bp.column; c < bp.column + bp.length; ++c) {
        if (c < 1 || c > frame_descriptors[d.frame].width) continue;
        uint16_t& cell = frame_cell(d.frame, bp.row, c);
        const uint8_t a = static_cast<uint8_t>(cell >> 8);
        // The character stays and just the attribute changes; cells not in the text colour are
        // treated as hot letters.
        cell = static_cast<uint16_t>((cell & 0xFF) | ((a == text ? inv : hot) << 8));
    }
    refresh_frame_cells(d.frame, bp.row, std::max(1, bp.column), bp.row,
                        std::min<int>(frame_descriptors[d.frame].width, bp.column + bp.length - 1));
}

}  // namespace tui
