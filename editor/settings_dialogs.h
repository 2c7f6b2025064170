// The settings dialogs of the Edit and Configuration menus. Each returns the key code that
// ended its form.
#pragma once

int EditInputMode();
int EditMatrixSize();
int EditKeybLanguage();
int Edit_Sound();
int Edit_Interface();
int Edit_Hotkey(int which);  // 0 or 1
int Edit_RepeatDelay();
int Edit_SlowOutputSpeed();
int Edit_SpecialFlags();
