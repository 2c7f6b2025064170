// The ASCII convert table: its list window, entry dialog and text files.
#pragma once

void Convert_Liste_to_Bildschirm();
