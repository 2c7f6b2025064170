// What the edit dialogs of keys and modules share: their frame, and the run of a form that
// stores on Enter and stays open until Esc, the close box or a time-out.
#pragma once

#include <functional>

#include "tui/dialog_engine.h"
#include "tui/field.h"
#include "tui/frame.h"

namespace editor {

// Sets up `frame` for an edit dialog: centred, single border with close box, `width` columns
// (0: as wide as the template), under `title`, and fits the form into it.
void set_dialog_frame(tui::FrameDescriptor& frame, tui::FormRecord& form, int width,
                      const char* title);

// Runs a form from its first field with help text `help`. Enter calls `store`, which
// stores the values and loads them back into the fields, and the form goes on. With
// `numbered_options` the options keep their numbers while it runs. Returns the code that ended
// it; the help reference is restored.
int run_storing_form(tui::FrameDescriptor& frame, tui::FormRecord& form, tui::FieldRecord* fields,
                     int help, bool numbered_options, const std::function<void()>& store);

}  // namespace editor
