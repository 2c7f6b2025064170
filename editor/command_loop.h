// The command loop of the main screen: waits for a key code in menu mode and runs its command.
#pragma once

namespace editor {

// Runs the command of one key code and brings the status row, the menu rules and the heap
// line up to date afterwards.
void run_command(int code);
// Waits for commands until the user leaves (Esc or Alt+X, confirmed).
void command_loop();

}  // namespace editor
