// The editor's side of the keyboard link's output: progress marks in the transfer box, the
// link's error boxes, and the learning window of the serial parameter search.
#pragma once

// Installs the editor's output with kblink::set_output. The main program calls it once before
// the first exchange (the information box asks the keyboard for its firmware); the transfers
// install it too, so calling it again does no harm.
void install_link_output();

// Frame whose cursor receives the progress marks (the block character B2h) of a download or
// upload; 0 draws none. The transfer box sets it while its exchange runs.
void set_progress_frame(int handle);
