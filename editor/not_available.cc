// The box a menu command shows while it is not built yet.
#include "editor/not_available.h"

#include "editor/messages.h"

int not_available() {
    return Display_Meldung("This command is not available yet.");
}
