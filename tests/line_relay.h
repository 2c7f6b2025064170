// A man in the middle of the virtual line for end-to-end tests: it listens on a socket of its
// own, relays every connection to the emulated keyboard's socket frame by frame, and can change
// one hex digit on the way (a wrong byte of the right count), mark it with a parity error as a
// UART marks it, and hold the keyboard's frames back for a while at a chosen digit.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tools_e2e {

struct Tamper {
    // The n-th hex digit (1-based, counted over all connections) sent by the keyboard is
    // replaced by another digit; 0: none. Digits are the make codes of the keys 0-9 and A-F.
    long keyboard_digit = 0;
    // Sent with a parity error (an error frame) instead of as plain data.
    bool parity = false;
    // The n-th hex character (30h-39h, 41h-46h) sent to the keyboard is replaced; 0: none.
    long host_digit = 0;
    // After the n-th digit from the keyboard, its further frames wait `pause_us`; 0: none.
    long pause_after = 0;
    int64_t pause_us = 0;
};

class LineRelay {
  public:
    // Relays the socket `path` to the keyboard's socket `keyboard`.
    LineRelay(const std::string& keyboard, const std::string& path, const Tamper& tamper);
    ~LineRelay();
    LineRelay(const LineRelay&) = delete;
    LineRelay& operator=(const LineRelay&) = delete;
    // The path to attach as KTBKBD or KTBCOM1 (empty when it could not listen).
    const std::string& path() const { return path_; }
    // Digits that passed from the keyboard and to it so far.
    long keyboard_digits() const { return from_keyboard_; }
    long host_digits() const { return to_keyboard_; }

  private:
    void run();
    void relay(int client, int keyboard);

    std::string keyboard_, path_;
    Tamper tamper_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<long> from_keyboard_{0}, to_keyboard_{0};
    std::thread thread_;
};

}  // namespace tools_e2e
