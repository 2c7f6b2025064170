// Terminal input as a pure state machine: bytes and the time go in, BIOS key events and mouse
// reports come out. Understands xterm-style CSI and SS3 sequences with modifiers, SGR (1006)
// and X10 mouse reports, Esc-prefixed Alt keys, UTF-8 characters, and any extra sequences
// taken from terminfo. A lone Esc is an Esc once the escape delay passes without more bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/bios_keys.h"
#include "platform/console.h"

namespace platform {

class TermInput {
  public:
    // Bytes of a sequence must follow one another within this time.
    static constexpr int64_t kEscDelayUs = 25'000;

    // Adds a key sequence (from terminfo) that is matched exactly before the generic rules.
    void add_sequence(const std::string& seq, TermKey key, uint8_t mods);
    // Feeds one byte received at `now_us`.
    void feed(uint8_t byte, int64_t now_us);
    // Resolves a pending partial sequence once the escape delay has passed.
    void expire(int64_t now_us);
    // Time at which expire() has something to resolve, or -1.
    int64_t deadline() const;
    // Takes the events decoded so far.
    std::vector<InputEvent> take();

  private:
    void finish_escape();
    bool decode_csi(const std::string& body);
    void decode_ss3(const std::string& body);
    void decode_sgr_mouse(const std::string& body);
    void mouse_event(int b, int x, int y, bool release);
    void emit_key(TermKey key, uint8_t ch, uint8_t mods);
    void emit_char_byte(uint8_t byte, uint8_t mods);
    void emit_codepoint(char32_t cp, uint8_t mods);
    bool seq_is_prefix(const std::string& s) const;
    bool sequence_complete() const;

    std::string pending_;  // bytes of an escape sequence so far, starting with Esc
    int64_t last_byte_us_ = 0;
    std::string utf8_;  // bytes of a UTF-8 character so far
    int utf8_need_ = 0;
    uint8_t extra_mods_ = 0;  // Alt from an Esc in front of a sequence
    uint8_t buttons_ = 0;     // mouse buttons held, bit 0 left, bit 1 right
    struct Seq {
        TermKey key;
        uint8_t mods;
    };
    std::map<std::string, Seq> table_;
    std::vector<InputEvent> out_;
};

}  // namespace platform
