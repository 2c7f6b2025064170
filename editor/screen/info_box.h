// The information box: the program's title, version, the keyboard's firmware and two lines
// from the help file.
#pragma once

namespace editor {

// Shows the box until Enter, Esc, its " Ok " button or the key wait time-out; returns that key.
int show_info_box();

}  // namespace editor
