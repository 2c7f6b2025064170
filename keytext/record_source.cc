// Finds key strings for a content: the text the content-to-text conversion shows when it
// converts back exactly, else texts for the parts that do with raw bytes between them, else
// raw bytes alone. Every candidate is checked by converting it as a key line would.
#include "keytext/record_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "core/image_layout.h"
#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/key_names.h"
#include "keytext/text_to_content.h"
#include "keytext/vocabulary.h"

using namespace core;

namespace keytext {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint8_t kModifierLevels = 0x7E;  // the level bits that are conversion modifiers
constexpr size_t kMaxLineContent = image::kMaxContent;  // content bytes one key line holds
constexpr int kTextTries = 8;  // text lengths tried at one place of a content
// Level names of the mask bits 01 to 80, attribute letters of the attribute bits 01 to 80.

// One key-string item: a raw byte (%n) or a text.
struct Piece {
    bool raw = false;
    uint8_t byte = 0;
    std::string text;
};

std::vector<uint8_t> convert_scan_codes(std::string_view text, uint8_t modifiers, bool make_only,
                                        bool& whole) {
    std::array<uint8_t, 2 * image::kMaxContent> out{};
    const int n =
        text_to_scan_codes(out.data(), text, static_cast<int>(out.size()), modifiers, make_only);
    whole = n == static_cast<int>(text.size());
    const size_t len = ::strnlen(reinterpret_cast<const char*>(out.data()), out.size());
    return {out.begin(), out.begin() + len};
}

std::vector<uint8_t> convert_characters(std::string_view text, bool& whole) {
    std::array<uint8_t, 2 * image::kMaxContent> out{};
    const int n = ascii_string_to_bin(out.data(), text, static_cast<int>(out.size()));
    whole = n == static_cast<int>(text.size());
    const size_t len = ::strnlen(reinterpret_cast<const char*>(out.data()), out.size());
    return {out.begin(), out.begin() + len};
}

bool equal(const std::vector<uint8_t>& a, Bytes b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// What a key line with these items would hold: texts between raw bytes are converted one by
// one, the first with the level's modifiers when nothing precedes it.
bool compiles_to(const std::vector<Piece>& pieces, uint8_t modifiers, bool make_only,
                 bool characters, Bytes want) {
    std::vector<uint8_t> content;
    for (const Piece& p : pieces) {
        if (p.raw) {
            content.push_back(p.byte);
            continue;
        }
        bool whole = false;
        const std::vector<uint8_t> part =
            characters
                ? convert_characters(p.text, whole)
                : convert_scan_codes(p.text, content.empty() ? modifiers : 0, make_only, whole);
        if (!whole) return false;
        content.insert(content.end(), part.begin(), part.end());
    }
    return content.size() <= kMaxLineContent && equal(content, want);
}

std::string render(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) {
        if (!out.empty()) out += ' ';
        if (p.raw) {
            out += '%';
            append_hex(out, p.byte);
            out += 'H';
        } else {
            out += quote_text(p.text);
        }
    }
    return out;
}

std::vector<Piece> raw_pieces(Bytes content) {
    std::vector<Piece> pieces;
    for (uint8_t b : content) pieces.push_back({true, b, {}});
    return pieces;
}

// ASCII content as text: the characters, "{{" for '{', names for the control characters.
std::string character_text(Bytes content) {
    std::string t;
    for (uint8_t b : content) {
        switch (b) {
            case '{':
                t += "{{";
                break;
            case 0x08:
                t += "{BS}";
                break;
            case 0x09:
                t += "{TAB}";
                break;
            case 0x0A:
                t += "{LF}";
                break;
            case 0x0D:
                t += "{CR}";
                break;
            case 0x1B:
                t += "{ESC}";
                break;
            case 0x7F:
                t += "{DEL}";
                break;
            default:
                if (b < 0x20) {
                    t += "{CTRL+";
                    t += static_cast<char>(b + 0x40);
                    t += '}';
                } else {
                    t += static_cast<char>(b);
                }
        }
    }
    return t;
}

// The shortest make-only text for every code sequence a single character or key name gives,
// for the current language and lock mode.
const std::map<std::vector<uint8_t>, std::string>& make_only_texts() {
    static std::map<std::pair<int, int>, std::map<std::vector<uint8_t>, std::string>> cache;
    auto& texts = cache[{language, shift_lock}];
    if (!texts.empty()) return texts;
    auto offer = [&](const std::string& text) {
        bool whole = false;
        std::vector<uint8_t> codes = convert_scan_codes(text, 0, true, whole);
        if (!whole || codes.empty()) return;
        auto [it, added] = texts.emplace(codes, text);
        if (!added && text.size() < it->second.size()) it->second = text;
    };
    for (int ch = 0x20; ch < 0x100; ++ch) {
        if (ch == '{' || ch == '}' || ch == '+' || ch == '\\') {
            offer(std::string{'\\', static_cast<char>(ch)});
        } else {
            offer(std::string(1, static_cast<char>(ch)));
        }
    }
    for (int i = 0; i < keytext::key_name_count(); ++i)
        offer("{" + std::string(keytext::key_name_entry(i).name) + "}");
    return texts;
}

// Make-only content, code by code: a character or key name where one gives the codes, a byte
// group otherwise.
std::vector<Piece> make_only_pieces(Bytes content) {
    const auto& texts = make_only_texts();
    std::string text;
    for (size_t i = 0; i < content.size();) {
        bool found = false;
        for (size_t n = std::min<size_t>(6, content.size() - i); n > 0 && !found; --n) {
            auto it =
                texts.find(std::vector<uint8_t>(content.begin() + i, content.begin() + i + n));
            if (it == texts.end()) continue;
            text += it->second;
            i += n;
            found = true;
        }
        if (!found) {
            text += "{\\x";
            append_hex(text, content[i++]);
            text += '}';
        }
    }
    return {{false, 0, text}};
}

// A content cut after a key release, or at its end, is a place where a text may stop.
bool text_may_end(Bytes content, size_t at) {
    if (at == content.size()) return true;
    const uint8_t last = content[at - 1];
    return last >= 0x80 && last != 0xE0 && last != 0xE1;
}

// Texts for the longest parts that convert back exactly, each followed by a raw byte. A part
// that does not convert back usually holds one spot no text gives: from each start the ends are
// tried in ascending order, and the search stops after kTextTries failures in a row. Pieces
// past `budget` characters cannot be used: the search ends there, with the content unfinished.
std::vector<Piece> mixed_pieces(Bytes content, uint8_t modifiers, bool make_only, size_t budget) {
    std::vector<Piece> pieces;
    size_t used = 0;
    size_t i = 0;
    bool after_text = false;  // the previous start found a text part
    while (i < content.size() && used <= budget) {
        const uint8_t state = i == 0 ? modifiers : 0;
        // Whether content[i, j) has a text that converts back; a text past the budget does
        // not count, and a longer part would give a longer one.
        enum class Part { kText, kNone, kTooLong };
        auto text_for = [&](size_t j, std::string& text) {
            const Bytes part = content.subspan(i, j - i);
            text = vbin2ascii(part, state);
            if (used + text.size() + 2 > budget) return Part::kTooLong;
            bool whole = false;
            const bool back = !text.empty() &&
                              equal(convert_scan_codes(text, state, make_only, whole), part) &&
                              whole;
            return back ? Part::kText : Part::kNone;
        };
        std::string text, best_text;
        size_t best = i;
        // The whole rest is tried again only after a text part: one raw byte less seldom
        // mends what stopped it.
        const bool whole_rest = i == 0 || after_text;
        if (whole_rest && text_for(content.size(), text) == Part::kText) {
            best = content.size();
            best_text = std::move(text);
        } else {
            const size_t last = whole_rest ? content.size() - 1 : content.size();
            int fails = 0;
            for (size_t j = i + 1; j <= last && fails < kTextTries; ++j) {
                if (!text_may_end(content, j)) continue;
                const Part p = text_for(j, text);
                if (p == Part::kTooLong) break;
                if (p == Part::kText) {
                    best = j;
                    best_text = std::move(text);
                    fails = 0;
                } else {
                    ++fails;
                }
            }
        }
        after_text = best > i;
        if (best > i) {
            used += best_text.size() + 2;  // its quotes; escapes make it longer still
            pieces.push_back({false, 0, std::move(best_text)});
            i = best;
        }
        if (i < content.size()) {
            used += 4;  // %NNH
            pieces.push_back({true, content[i++], {}});
        }
    }
    return pieces;
}

}  // namespace

std::string quote_text(std::string_view text) {
    std::string out;
    bool open = false;
    auto in_quotes = [&] {
        if (open) return;
        if (!out.empty()) out += ' ';
        out += '"';
        open = true;
    };
    auto number = [&](uint8_t ch) {
        if (open) out += '"';
        open = false;
        if (!out.empty()) out += ' ';
        out += '#' + std::to_string(ch);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<uint8_t>(text[i]);
        if (ch < 0x20 || ch == 0x7F) {
            number(ch);
        } else if (ch == '\\') {
            // The reader keeps a backslash together with the character after it, and a
            // backslash and a quote would become a quote.
            const int next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : -1;
            if (next < 0x20 || next == '"' || next == 0x7F) {
                number(ch);
            } else {
                in_quotes();
                out += '\\';
                out += static_cast<char>(next);
                ++i;
            }
        } else if (ch == '"') {
            in_quotes();
            out += "\\\"";
        } else {
            in_quotes();
            out += static_cast<char>(ch);
        }
    }
    if (open) out += '"';
    return out;
}

bool record_signs(uint8_t mask, uint8_t value, uint8_t attributes, std::string& signs) {
    // A key line starts from a tested Key level (content on press): +K leaves it untested,
    // -K sends on release. Bit 80 of the mask is therefore shown inverted when the value's is
    // clear.
    uint8_t shown = mask;
    if ((value & image::kLevelBreak) == 0) shown ^= image::kLevelBreak;
    signs.clear();
    for (int bit = 0; bit < 8; ++bit) {
        const auto b = static_cast<uint8_t>(1u << bit);
        if ((shown & b) == 0) continue;
        const bool on = b == image::kLevelBreak ? (value & b) == 0 : (value & b) != 0;
        signs += on ? '+' : '-';
        signs += kw::level_name(b);
    }
    // "/S" stands for key click, auto-repeat, make/break and no restore on an untested key
    // state, and it clears the Key level: only such a record is written with it.
    uint8_t rest = attributes;
    constexpr uint8_t kStandard = image::kShortEntryAttributes;
    if ((rest & kStandard) == kStandard && (mask & image::kLevelBreak) == 0) {
        signs += "/S";
        rest &= static_cast<uint8_t>(~(kStandard & ~image::kAttrNoRestore));
    }
    for (int bit = 0; bit < 8; ++bit) {
        const char letter = kw::attribute_letter(static_cast<uint8_t>(1u << bit));
        if ((rest & (1u << bit)) == 0 || letter == 0) continue;
        signs += '/';
        signs += letter;
    }
    const bool value_in_mask = (value & ~mask) == 0;
    const bool ascii_without_r =
        (attributes & image::kAttrCharacters) && !(attributes & image::kAttrNoRestore);
    return value_in_mask && !(attributes & 0x80) && !ascii_without_r;
}

std::string level_signs(uint8_t mask, uint8_t value) {
    std::string out;
    for (uint8_t bit = 0x01; bit < image::kLevelBreak; bit = static_cast<uint8_t>(bit << 1)) {
        if (!(mask & bit)) continue;
        out += value & bit ? '+' : '-';
        out += kw::level_name(bit);
    }
    return out;
}

size_t stored_length(std::string_view line) {
    size_t n = 0;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (!quoted && (ch == ' ' || ch == '\t')) continue;
        ++n;
        if (ch == '"') {
            quoted = !quoted;
        } else if (quoted && ch == '\\' && i + 1 < line.size()) {
            ++n;
            ++i;
        }
    }
    return n;
}

bool key_strings_for(Bytes content, uint8_t value, uint8_t mask, uint8_t attributes, size_t budget,
                     std::string& items, KeyStringForm form) {
    if (content.size() > kMaxLineContent) return false;
    items.clear();
    if (content.empty()) return true;
    auto accept = [&](const std::vector<Piece>& pieces, uint8_t modifiers, bool make_only,
                      bool characters) {
        if (!compiles_to(pieces, modifiers, make_only, characters, content)) return false;
        std::string text = render(pieces);
        if (stored_length(text) > budget) return false;
        items = std::move(text);
        return true;
    };
    const bool characters = (attributes & image::kAttrCharacters) != 0;
    const uint8_t modifiers = characters ? 0 : value & mask & kModifierLevels;
    const bool make_only = !characters && (attributes & image::kAttrMakeBreak) != 0;
    if (form == KeyStringForm::kBytes &&
        accept(raw_pieces(content), modifiers, make_only, characters))
        return true;
    if (characters) {
        return accept({{false, 0, character_text(content)}}, 0, false, true) ||
               accept(raw_pieces(content), 0, false, true);
    }
    // The content's text is made once; the displayed one follows from it.
    std::string text = vbin2ascii(content, modifiers);
    if (accept({{false, 0, text}}, modifiers, make_only, false)) return true;
    text = bin2ascii_of(std::move(text), content, modifiers);
    return accept({{false, 0, text}}, modifiers, make_only, false) ||
           (make_only && accept(make_only_pieces(content), modifiers, make_only, false)) ||
           accept(mixed_pieces(content, modifiers, make_only, budget), modifiers, make_only,
                  false) ||
           accept(raw_pieces(content), modifiers, make_only, false);
}

std::string port_parameters(std::string_view p) {
    if (p.size() < 10 || p[0] != 0x01 || p[p.size() - 2] != 0x04) return {};
    const char last = p.back();
    if (last != 0x11 && last != 0x13) return {};
    std::vector<std::string> fields(1);
    for (char ch : p.substr(1, p.size() - 3)) {
        if (ch == ',') {
            fields.emplace_back();
        } else {
            fields.back() += ch;
        }
    }
    const auto& bauds = keytext::kw::kPortBaudTexts;
    if (fields.size() != 4 || std::find(bauds.begin(), bauds.end(), fields[0]) == bauds.end() ||
        (fields[1] != "E" && fields[1] != "O" && fields[1] != "N") ||
        (fields[2] != "7" && fields[2] != "8") || (fields[3] != "2" && fields[3] != "1"))
        return {};
    std::string text = fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3];
    if (last == 0x13) text += ",NRTS";
    return text;
}

}  // namespace keytext
