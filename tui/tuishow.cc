// tuishow: a showcase of the text UI library for trying it in a real terminal.
#include "tui/frame.h"
#include "tui/keys.h"

int main() {
    tui::_taste(tui::kTasteInstall, nullptr);
    tui::_taste(tui::kTasteRemove, nullptr);
    return 0;
}
