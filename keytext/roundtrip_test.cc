// Round trip over a generated corpus: every content that text_to_scan_codes produces is shown
// by bin2ascii as a text that converts back to bytes beginning with that content, except in
// the classes of cases named below, where the rules make it impossible.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"
#include "keytext/roundtrip_rules.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace {

using Bytes = std::vector<uint8_t>;

// Outputs over 240 bytes arrive cut, and because convert_text copies up to the first zero byte, a
// zero in the codes also ends the result early.
Bytes convert(std::string_view text, uint8_t flags) {
    return keytext::convert_text(text, flags);
}

// A content can count as readable and as excused too, because readable is raised before the
// reconversion is compared. The map's key is the sentence that roundtrip_excuse returns.
struct Tally {
    int contents = 0;
    int readable = 0;
    std::map<std::string, int> excused;
};

// The language and shift_lock globals steer both directions of the conversion, so the caller sets
// them first. A source that gives no bytes returns before it is counted and so does not appear in
// the tally.
void check_content(const std::string& source, uint8_t flags, Tally& tally) {
    const Bytes content = convert(source, flags);
    if (content.empty()) return;
    ++tally.contents;
    const std::string text = bin2ascii(content, flags);
    if (text == vbin2ascii(content, flags)) ++tally.readable;
    // A prefix match is enough, since the reconversion may add bytes at the end, such as the
    // breaks that closing groups emit.
    if (keytext::begins_with(convert(text, flags), content)) return;
    const std::string why = keytext::roundtrip_excuse(text, content, flags);
    if (!why.empty()) {
        ++tally.excused[why];
        return;
    }
    std::string hex;
    for (uint8_t b : content) {
        // Two hex digits, a blank and the terminator fill the four bytes exactly.
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X ", b);
        hex += buf;
    }
    ADD_FAILURE() << "language " << int(language) << " shift lock " << int(shift_lock) << " flags "
                  << int(flags) << ": source '" << source << "' content " << hex << "shown as '"
                  << text << "'";
}

void report(const char* name, const Tally& t) {
    std::printf("%s: %d contents, %d shown as readable text (%.1f%%)\n", name, t.contents,
                t.readable, t.contents ? 100.0 * t.readable / t.contents : 0.0);
    for (const auto& [why, count] : t.excused)
        std::printf("  not reproduced, %s: %d\n", why.c_str(), count);
}

TEST(RoundTrip, EveryCharacterOfEveryLanguage) {
    Tally tally;
    for (int lang = 0; lang < keytext::kLanguageCount; ++lang) {
        for (int lock = 0; lock < 2; ++lock) {
            language = static_cast<uint8_t>(lang);
            shift_lock = static_cast<uint8_t>(lock);
            for (uint8_t flags : {0x00, 0x02}) {
                for (int ch = 0; ch < 256; ++ch) {
                    std::string source;
                    // A bare '{' would open a group. '}' and '+' stand for themselves outside a
                    // group and need no escape.
                    if (ch == '{' || ch == '\\') source += '\\';
                    source += static_cast<char>(ch);
                    check_content(source, flags, tally);
                }
            }
        }
    }
    report("characters", tally);
    // Each combination must give a non-empty content, 8192 in all, because a character without a
    // key is still typed as an Alt code. The 8 is the number of languages and has to follow
    // kLanguageCount.
    EXPECT_EQ(tally.contents, 8 * 2 * 2 * 256);
}

TEST(RoundTrip, RandomBraceGroupTexts) {
    static const char* const kMods[] = {"SHIFT", "CTRL", "ALT", "ALTGR", "RCTRL", "RSHIFT", "LWIN"};
    static const char* const kKeys[] = {
        "F1", "F12", "ENTER",  "HOME", "UP",    "DEL",  "ESC",   "TAB",     "SPACE", "N5",
        "#3", "BS",  "RETURN", "PLUS", "PAUSE", "BEEP", "DELAY", "NUMLOCK", "CAPS",  "PRTSC"};
    // The fixed seed and the plain remainder in pick give the same texts on every run, so a
    // reported failure can be repeated.
    std::mt19937 rng(20261222);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    auto character = [&] {
        const int r = pick(10);
        if (r < 6) return static_cast<char>('a' + pick(26));
        // Gives the codes 33 to 126, so the blank comes up only through the SPACE name.
        if (r < 8) return static_cast<char>(33 + pick(94));
        return static_cast<char>(128 + pick(128));
    };
    Tally tally;
    for (int round = 0; round < 12000; ++round) {
        language = static_cast<uint8_t>(pick(8));
        shift_lock = static_cast<uint8_t>(pick(2));
        const uint8_t flags = pick(3) == 0 ? 0x02 : 0x00;
        std::string text;
        for (int items = 1 + pick(4); items > 0; --items) {
            switch (pick(6)) {
                case 0:
                case 1: {
                    const char c = character();
                    if (c == '{' || c == '\\') text += '\\';
                    text += c;
                    break;
                }
                case 2:
                    // The arguments 20 and 7 are the lengths of kKeys and kMods and must be
                    // changed together with those arrays.
                    text += std::string("{") + kKeys[pick(20)] + "}";
                    break;
                case 3: {
                    text += std::string("{") + kMods[pick(7)] + "+";
                    if (pick(2)) {
                        text += kKeys[pick(20)];
                    } else {
                        const char c = character();
                        // Inside a group these four characters are syntax, so 'x' takes their
                        // place.
                        text += c == '{' || c == '}' || c == '+' || c == '\\' ? 'x' : c;
                    }
                    text += "}";
                    break;
                }
                case 4:
                    // The number is not padded, so one to three digits occur, while type_alt_code
                    // types three.
                    text += "{ALT" + std::to_string(pick(256)) + "}";
                    break;
                default:
                    text += std::string("{") + kMods[pick(7)] + "+" + kMods[pick(7)] + "+" +
                            static_cast<char>('a' + pick(26)) + "}";
            }
        }
        check_content(text, flags, tally);
    }
    report("brace-group texts", tally);
}

}  // namespace

namespace {

// Found by the fuzz target: on GR with caps lock, Ctrl '-' and a Shift make have no text. The
// byte notation gives 35 B5 9D (each modifier group releases its make at once); the class is
// named, and the key dialog offers such a level only for keeping.
TEST(RoundTrip, ModifierMakesInByteNotationAreNamed) {
    language = 1;
    shift_lock = 0;
    // The Shift group stays open. At the end its release AA cancels one of two 2A makes, and the
    // other one remains as the last byte.
    const Bytes content = convert("{Ctrl+-}{Shift+{MakeShift}", 0);
    ASSERT_EQ(content, (Bytes{0x1D, 0x35, 0xB5, 0x9D, 0x2A}));
    const std::string text = bin2ascii(content, 0);
    EXPECT_EQ(text, "{\\x1D}{\\x35}{\\xB5}{\\x9D}{\\x2A}");
    // Before cancellation the bytes are 1D 9D 35 B5 9D 2A AA, as the groups of 1D and 2A release
    // their own makes. The pairs 1D 9D and 2A AA then drop out, and the 9D of the fourth group
    // stays because its run holds no Ctrl make.
    EXPECT_EQ(convert(text, 0), (Bytes{0x35, 0xB5, 0x9D}));
    EXPECT_EQ(keytext::roundtrip_excuse(text, content, 0),
              "modifier make in byte notation, released again by its group");
    // A make after E0 is no modifier press of its own.
    EXPECT_FALSE(keytext::holds_modifier_make(Bytes{0xE0, 0x2A, 0x1E, 0x9E}));
    reset_settings();
}

}  // namespace
