// Placeholders of the key editor until it is built.
#include "editor/key_editor.h"
#include "editor/not_available.h"

int Edit_String(int) {
    return not_available();
}
int Edit_One_String(int, int) {
    return not_available();
}
int CopyKeys(int) {
    not_available();
    return 0;
}
