// The scrolling list window of the screen listing and the ASCII convert table: an 80x21 frame
// with a scroll bar on its right border and a highlight bar over its lines.
#pragma once

#include <functional>
#include <string>

namespace editor {

struct ListWindow {
    int rows = 0;          // list lines, frame rows 2 to rows + 1
    int region_width = 0;  // columns of the clickable list region, from column 2
    int handle = -1;
    int lines = 0;  // lines the bar may reach
    int first = 0;  // line shown on the first row
    int sel = 0;    // row of the bar
    const char* saved_help = nullptr;

    int current() const { return first + sel; }
    // Keeps the page and the bar within the lines.
    void clamp();
    // Moves the bar `n` lines, scrolling the page when it leaves it.
    void move(int n);
};

// What one step of the window ended with.
struct ListStep {
    enum Kind { kClose, kChoose, kMoved, kKey } kind;
    int code;  // the key code, for kKey
};

// Opens the frame with help text `help` and registers the list rows as a mouse region. Returns
// false when the frame could not be opened.
bool open_list_window(ListWindow& w, int help);
// Draws the page (`text` gives line i, cut and padded to the window), waits for a key and
// applies the movement keys: Up, Down, the scroll bar, Home, End, Ctrl+PgUp, Ctrl+PgDn and
// clicks on a line (kMoved). Esc and the close box give kClose; Enter or a click on the line under
// the bar give kChoose; every other key is handed back as kKey.
ListStep list_window_step(ListWindow& w, const std::function<std::string(int)>& text);
// Brings the window to the front again after a dialog opened from it.
void raise_list_window(const ListWindow& w);
// Closes the frame and restores the help text that was current before it opened.
void close_list_window(ListWindow& w);

}  // namespace editor
