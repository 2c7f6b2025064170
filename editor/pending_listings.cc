// Placeholders of the listings, the settings dialogs and the convert table until they are built.
#include "editor/not_available.h"
#include "editor/settings_dialogs.h"

int Edit_Hotkey(int) {
    return not_available();
}
