// Running one settings dialog: a centred frame with a title and close box, the template and
// its fields, the help reference while it runs.
#pragma once

#include <span>

#include "tui/field.h"

namespace editor {

// Runs the template `lines` with `fields` under `title`, with help text `help` for F1; returns
// the key code that ended it (Enter 1093, Esc 1097, close box 990, time-out 999). The frame is
// closed and the help reference cleared afterwards.
int run_settings_form(const char* title, std::span<const char* const> lines,
                      tui::FieldRecord* fields, int help);

// While it lives the options of choice groups keep their "1." numbers (with `keep` false they
// lose them, for templates that draw boxes around the options as shown without); the setting
// before comes back at its end.
class KeepOptionNumbers {
  public:
    explicit KeepOptionNumbers(bool keep = true);
    ~KeepOptionNumbers();
    KeepOptionNumbers(const KeepOptionNumbers&) = delete;
    KeepOptionNumbers& operator=(const KeepOptionNumbers&) = delete;

  private:
    static void set(bool on);
    bool was_numbered_;
};

// The value buffer of a choice group or check box: one character and its terminator.
struct Choice {
    char text[2] = " ";
    int index() const { return text[0] - '1'; }  // 0-based option of a choice group
    void set_index(int i) { text[0] = static_cast<char>('1' + i); }
    bool ticked() const { return text[0] == 'X'; }
    void set_ticked(bool on) { text[0] = on ? 'X' : ' '; }
};

// Field records of a choice group of `options` whose option texts are `width` wide, and of a
// check box whose text is `width` wide.
tui::FieldRecord choice_field(Choice& value, int width, int options);
tui::FieldRecord check_field(Choice& value, int width);

}  // namespace editor
