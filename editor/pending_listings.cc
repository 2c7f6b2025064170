// Placeholders of the listings, the settings dialogs and the convert table until they are built.
#include "editor/convert_table.h"
#include "editor/not_available.h"
#include "editor/settings_dialogs.h"

int EditInputMode() {
    return not_available();
}
int EditMatrixSize() {
    return not_available();
}
int EditKeybLanguage() {
    return not_available();
}
int Edit_Sound() {
    return not_available();
}
int Edit_Interface() {
    return not_available();
}
int Edit_Hotkey(int) {
    return not_available();
}
int Edit_RepeatDelay() {
    return not_available();
}
int Edit_SlowOutputSpeed() {
    return not_available();
}
int Edit_SpecialFlags() {
    return not_available();
}
void Convert_Liste_to_Bildschirm() {
    not_available();
}
