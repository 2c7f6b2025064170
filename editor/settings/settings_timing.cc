// The Edit menu's dialogs for the tones, the typematic repeat and delay, the slow output speed,
// and the special flags of expert mode.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/image_layout.h"
#include "core/settings.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/settings/settings_form.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

namespace editor {

namespace {

// Rate codes of the choices 1-4 (2, 10, 20, 30 characters per second), shared by the typematic
// byte and the slow-output speed.
constexpr uint8_t kRateCodes[4] = {0x1F, 0x0C, 0x04, 0x00};

// The rate choice (0-3) a typematic or slow-output byte shows.
int rate_choice(uint8_t byte) {
    // Bits 5 to 7 are ignored, so delay and flag bits may be present. Each code in kRateCodes
    // comes back as its own index: 0x1F has bit 4 set and gives 0, 0x0C gives 1, 0x04 gives 2 and
    // 0x00 gives 3. Codes in between fall to the nearest group, and bit 0 does not count below
    // 0x10.
    if (byte & 0x10) return 0;
    const int v = byte & 0x1E;
    if (v == 0) return 3;
    if (v <= 6) return 2;
    return 1;
}

// A number field of four characters.
struct NumberText {
    // Four characters and the terminator, matching the length in number_field.
    char text[5] = "";
    // Right-aligned and rounded to a whole number: 49.8 becomes "  50". The largest value shown
    // here, 255 * 20 = 5100, just fills the four places.
    void set(double value) { std::snprintf(text, sizeof text, "%4.0f", value); }
    // Compares characters, not numbers, so a different spacing of the same number counts as a
    // change.
    bool operator==(const NumberText& o) const { return std::strcmp(text, o.text) == 0; }
    // A decimal comma is accepted, and the fraction is cut off, not rounded: "49,9" gives 49. Text
    // without a number, zero and negative values all give 0.
    long get() const {
        char copy[5];
        std::memcpy(copy, text, sizeof copy);
        for (char& c : copy)
            if (c == ',') c = '.';
        const double v = std::strtod(copy, nullptr);
        return v > 0 ? static_cast<long>(v) : 0;
    }
};

// The dialog edits n.text in place through this pointer, so the NumberText must outlive the
// record.
tui::FieldRecord number_field(NumberText& n) {
    tui::FieldRecord f;
    f.value = n.text;
    f.type = tui::kFieldNumber;
    f.length = 4;
    f.width = 4;
    return f;
}

void store(uint8_t& target, uint8_t value) {
    target = value;
}

}  // namespace

// sound_parameter holds a volume byte and a duration byte for each of two tones, key click first
// and alarm second. Volume 0-255 is shown as a percentage, duration in steps of 20 ms as
// milliseconds.
int edit_sound() {
    static constexpr const char* kLines[] = {
        " Keyclick", "   ~Volume    @v00   % ",  "   ~Duration  @d01   ms ",
        " Alarm",    "   V~olume    @o02   % ",  "   D~uration  @u03   ms ",
        "@",         " @Enter=OK) @Esc=Cancel]",
    };
    NumberText values[4], shown[4];
    for (int tone = 0; tone < 2; ++tone) {
        values[2 * tone].set(sound_parameter[static_cast<size_t>(2 * tone)] / 2.55);
        values[2 * tone + 1].set(sound_parameter[static_cast<size_t>(2 * tone + 1)] * 20.0);
    }
    // Must be copied before the dialog runs, because the fields point into values and the form
    // overwrites them.
    std::copy(std::begin(values), std::end(values), std::begin(shown));
    tui::FieldRecord fields[4];
    for (int i = 0; i < 4; ++i) fields[i] = number_field(values[i]);
    const int code = run_settings_form("Sound parameter", kLines, fields, 2500);
    if (code != tui::kKeyEnter) return code;
    for (int tone = 0; tone < 2; ++tone) {
        uint8_t& volume = sound_parameter[static_cast<size_t>(2 * tone)];
        uint8_t& duration = sound_parameter[static_cast<size_t>(2 * tone + 1)];
        // A tone whose fields were left as shown keeps its bytes: the percentages shown are
        // rounded and would not give the same volume byte back.
        if (values[2 * tone] == shown[2 * tone] && values[2 * tone + 1] == shown[2 * tone + 1])
            continue;
        // Only whole steps of 20 ms count: 50 ms gives 2 units, shown as 40 the next time. An
        // entry below 20 ms gives 0 and switches the tone off below.
        const long units = values[2 * tone + 1].get() / 20;
        if (units != 0) {
            // Volumes above 100 % are taken as 100 %; durations beyond the byte as its maximum.
            const long percent = std::min(values[2 * tone].get(), 100L);
            // Integer division rounds down: 50 % gives 127, although a byte of 128 is also shown
            // as 50. With the limit of 100 the result is at most 255 and fits the byte.
            store(volume, static_cast<uint8_t>(percent * 255 / 100));
            store(duration, static_cast<uint8_t>(std::min(units, 255L)));
        } else {
            store(volume, 0);  // the tone is switched off; its duration stays
        }
    }
    return code;
}

// Rate and delay share one byte, the rate in bits 0 to 4 and the delay in bits 5 and 6. For
// example 0x2C presets 10 cps and 500 ms, and Enter without a change stores 0x0C + 32, again 0x2C.
int edit_repeat_delay() {
    static constexpr const char* kLines[] = {
        " Rate      @ 00 1.    2 cps ",
        "           @ 00 2.   10 cps ",
        "           @ 00 3.   20 cps ",
        "           @ 00 4.   30 cps ",
        " Delay     @ 01 1.  250 ms ",
        "           @ 01 2.  500 ms ",
        "           @ 01 3.  750 ms ",
        "           @ 01 4. 1000 ms ",
        "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    Choice rate, delay;
    rate.set_index(rate_choice(default_repeat));
    delay.set_index((default_repeat >> 5) & 3);
    tui::FieldRecord fields[] = {choice_field(rate, 13, 4), choice_field(delay, 13, 4)};
    const int code = run_settings_form("Autorepeat parameter", kLines, fields, 2600);
    if (code == tui::kKeyEnter) {
        // The sum cannot carry from one part into the other, as no rate code exceeds 0x1F. Bit 7
        // ends up clear, and a rate between the four choices is replaced by the code of the one
        // shown.
        store(default_repeat, static_cast<uint8_t>(kRateCodes[rate.index()] + delay.index() * 32));
    }
    return code;
}

int edit_slow_output_speed() {
    static constexpr const char* kLines[] = {
        " Speed     @v00 1. ~very slow ",
        "           @s00 2.      ~slow ",
        "           @m00 3.    ~medium ",
        "           @f00 4.      ~fast ",
        "           @d00 5.   ~default ",
        "@",
        " @o01 Make codes ~only ",
        " @n02 ~No FAT Finger Alarm",
        "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    const auto slow = static_cast<uint8_t>(slow_output_speed);
    Choice speed, make_only, no_alarm;
    // The top bit is left out of the test. Low seven bits of zero mean the default speed, so this
    // must be checked before rate_choice, which would report 0 as the fastest rate.
    speed.set_index((slow & 0x7F) == 0 ? 4 : rate_choice(slow));
    make_only.set_ticked(slow & image::kSlowOutputMakeOnly);
    no_alarm.set_ticked(default_device_mode & image::kDevNoFatFingerAlarm);
    tui::FieldRecord fields[] = {choice_field(speed, 14, 5), check_field(make_only, 17),
                                 check_field(no_alarm, 20)};
    const int code = run_settings_form("Slow Output Speed", kLines, fields, 2700);
    if (code != tui::kKeyEnter) return code;
    // The added 0x20 keeps "fast", whose rate code is 0x00, apart from the default: it is stored
    // as 0x20, and rate_choice ignores that bit when the byte is read back.
    uint8_t byte = speed.index() == 4 ? 0 : static_cast<uint8_t>(kRateCodes[speed.index()] + 0x20);
    if (make_only.ticked()) byte |= image::kSlowOutputMakeOnly;
    slow_output_speed = byte;
    // The alarm flag lives in the device mode, not in the speed byte; its other bits are carried
    // over.
    const uint16_t mode = no_alarm.ticked() ? default_device_mode | image::kDevNoFatFingerAlarm
                                            : default_device_mode & ~image::kDevNoFatFingerAlarm;
    default_device_mode = mode;
    return code;
}

int edit_special_flags() {
    // The help file may give the texts in another language (texts 10-13) and the widths of
    // the two tick texts (texts 14 and 15).
    const char* title = "Edit Special Flags";
    const char* lines[] = {
        " @a00 Disable ~all commands",
        " @l01 Disable ~LCD commands",
        "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    // Called before the fields and the form are built from these texts. lines[2], the separator,
    // has no number of its own and stays fixed.
    tui::set_menu_text(10, title);
    tui::set_menu_text(11, lines[0]);
    tui::set_menu_text(12, lines[1]);
    tui::set_menu_text(13, lines[3]);
    Choice all, lcd;
    all.set_ticked(default_device_mode & image::kDevNoCommands);
    lcd.set_ticked(default_device_mode & image::kDevNoLcdCommands);
    tui::FieldRecord fields[] = {check_field(all, 21), check_field(lcd, 21)};
    // The 21 set above is only the starting width; it goes with the built-in texts and may change
    // along with them.
    tui::set_menu_byte(14, fields[0].length);
    tui::set_menu_byte(15, fields[1].length);
    const int code = run_settings_form(title, lines, fields, 2800);
    if (code != tui::kKeyEnter) return code;
    const bool now_all = default_device_mode & image::kDevNoCommands;
    const bool now_lcd = default_device_mode & image::kDevNoLcdCommands;
    // Toggling only on a difference sets or clears this one flag and leaves the rest of the device
    // mode as it is.
    if (all.ticked() != now_all) {
        default_device_mode ^= image::kDevNoCommands;
    }
    if (lcd.ticked() != now_lcd) {
        default_device_mode ^= image::kDevNoLcdCommands;
    }
    return code;
}

}  // namespace editor
