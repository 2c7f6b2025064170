// Placeholders of the listings, the settings dialogs and the convert table until they are built.
#include "editor/convert_table.h"
#include "editor/not_available.h"
#include "editor/settings_dialogs.h"

int Edit_Hotkey(int) {
    return not_available();
}
void Convert_Liste_to_Bildschirm() {
    not_available();
}
