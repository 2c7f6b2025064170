// The editor's side of the keyboard link's output: progress marks in the transfer box, the
// link's error boxes, and the learning window of the serial parameter search.
#pragma once

namespace editor {

// Installs the editor's output with kblink::set_output. The main program calls it once before
// the first exchange (the information box asks the keyboard for its firmware); the transfers
// install it too, so calling it again does no harm.
void install_link_output();

// Frame of the progress bar of a download or upload (block characters B2h at `row`, from
// `column`, `width` cells, full when the exchange is complete) and of the line below it, where
// a character sent again is named; 0 draws none. The transfer box sets it while it is open.
void set_progress_frame(int handle, int row = 0, int column = 0, int width = 0);
// True when the link showed an error box of its own (a port that cannot be opened, learning
// that found nothing) since the last set_progress_frame with a frame.
bool link_said_why();

// While it lives, Esc stops the keyboard link's waits at once (a transfer); stopped() tells
// whether it did.
class StopLinkOnEsc {
  public:
    StopLinkOnEsc();
    ~StopLinkOnEsc();
    StopLinkOnEsc(const StopLinkOnEsc&) = delete;
    StopLinkOnEsc& operator=(const StopLinkOnEsc&) = delete;
    bool stopped() const;

  private:
    int was_;
};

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

}  // namespace editor
