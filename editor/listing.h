// The listings of the table: on the screen (with editing), on the printer, into a KTS file.
#pragma once

void Liste_to_Bildschirm();
void Liste_to_Printer(const char* name);
void Liste_to_File(const char* name);
