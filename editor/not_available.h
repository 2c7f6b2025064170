// The box a menu command shows while it is not built yet.
#pragma once

// Shows "This command is not available yet." and returns the key code that closed the box.
int not_available();
