// Placeholders for the menu bar's entry points until the menu bar is built: no bar is drawn
// and every code comes back unchanged.
#include "tui/menu_types.h"

namespace tui {

bool has_system_menu(const MenuTitle* menu) {
    if (!menu) return false;
    while (menu->title) ++menu;
    return menu->items != nullptr;
}

int _pulldown(int code) {
    return code;
}

void Menuebalken_ausgeben(int) {}

}  // namespace tui
