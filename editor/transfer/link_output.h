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

// While it lives, a key typed at the console stops the keyboard link's waits, so an exchange
// with a keyboard that does not answer never holds up the user (the information box's
// identification). Learning the serial format stops at Esc whether or not one lives.
class StopLinkOnKey {
  public:
    StopLinkOnKey();
    ~StopLinkOnKey();
    StopLinkOnKey(const StopLinkOnKey&) = delete;
    StopLinkOnKey& operator=(const StopLinkOnKey&) = delete;

  private:
    int was_;
};
