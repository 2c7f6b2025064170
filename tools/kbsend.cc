// KBSEND: sends the bytes given on the command line to the keyboard on the cable, one after
// the other, and stops as soon as one is not acknowledged; with /W through LED commands.
// KBSEND --firmware asks the keyboard for its firmware number instead, on the cable or on the
// serial port of a /COMn word.
#include <cstdint>
#include <string>
#include <string_view>

#include "kblink/kblink.h"
#include "platform/program_cli.h"
#include "tools/help_texts.h"
#include "tools/tool_args.h"
#include "tools/tool_io.h"

using namespace kblink;

namespace {

using tools::err;
using tools::out;

constexpr const char* kUsage =
    "Syntax: KBSEND  [/[?|X|W]] <P1> <P2> ...   (Pn immer HEX!)\n"
    "    /?      this Help\n"
    "    /W      send with ED commands (Windows)\n"
    "    /X      checksum testing enabled\n";

constexpr int kExitUsage = 1;
constexpr int kExitNotAcknowledged = 2;
constexpr int kExitNoIdentification = 3;
constexpr int kExitBadOption = 10;

// The /W carrier: off, or one of its two modes.
struct LedCarrier {
    bool on = false;
    bool mode1 = false;  // entered with EFh: the four parts must each be accepted
    bool mode2 = false;  // entered with ECh: the four parts go out untested
};

// Sends one byte; returns the reply that decides success (FAh).
uint8_t send_byte(uint8_t b, LedCarrier& led) {
    if (!led.on) {
        snd_data(b);
        return last_kbd;
    }
    if (b == 0xEF || b == 0xEC) {
        led.mode1 = b == 0xEF;
        led.mode2 = b == 0xEC;
        return kblink::kAck;
    }
    if (b >= 0xED) {
        led.mode1 = led.mode2 = false;
        snd_data(b);
        return last_kbd;
    }
    const uint8_t parts[4] = {kblink::kLedCommand, static_cast<uint8_t>(0x10 + (b & 0x0F)),
                              kblink::kLedCommand,
                              static_cast<uint8_t>((led.mode1 ? 0x20 : 0x30) + (b >> 4))};
    if (led.mode1) {
        for (uint8_t part : parts)
            if (snd_data(part) != 0) return last_kbd == kblink::kAck ? 0 : last_kbd;
        return kblink::kAck;
    }
    if (led.mode2) {
        for (uint8_t part : parts) snd_data(part);
    }
    return last_kbd;
}

// Close (F4h) on the plain send before an error exit, so the keyboard leaves the exchange.
void close_exchange() {
    snd_data(kblink::kClose);
    kb_flag2 &= 0x7F;
}

// The exchange's texts (learning the serial format, the port's errors) go to the error
// output, so that the standard output holds the firmware number alone.
class ErrorOutput : public kblink::Output {
  public:
    void text(std::string_view s) override { err(s); }
    void learn_end() override { err("\n"); }
};

// KBSEND --firmware: the words are checked before anything is sent; the identification runs
// as the editor's information box runs it, on the cable or the serial port chosen.
int firmware(int argc, char** argv) {
    bool led = false;
    std::string com;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--firmware") continue;
        const tools::Word w = tools::classify(argv[i]);
        const char c = w.option ? w.letter() : '\0';
        if (c == '?' || c == 'H') {
            err(kUsage);
            return kExitUsage;
        }
        if (c == 'W') {
            led = true;
            continue;
        }
        UseInterfaceRecord port;
        if (c == 'C' && com.empty()) parse_use_interface(port, w.text);
        if (port.interface == 0) {
            err("Parameter fehlerhaft.\n");
            return kExitBadOption;
        }
        com = w.text;
    }
    kblink::set_program(kblink::Program::editor);
    ErrorOutput texts;
    kblink::set_output(&texts);
    // The editor's /W: the cable's bytes travel in LED commands.
    if (led) msdos_mode = 0;
    com_parameter_string = com;
    parse_use_interface(use_interface, com);
    const uint16_t id = read_kb_id();
    kblink::set_output(nullptr);
    if (id == 0) {
        err("No identification from the keyboard.\n");
        if (com.empty()) {
            tools::report_cable_reason();
        } else {
            tools::report_serial_reason();
        }
        return kExitNoIdentification;
    }
    out(tools::format("%04X\n", id));
    return 0;
}

int run(int argc, char** argv) {
    const std::string_view usage = kUsage;
    cli::start("KBSEND", 1);
    if (const int rc = cli::long_options(
            argc, argv,
            {tools::help::kKbsend, usage.substr(0, usage.find('\n') + 1), kExitBadOption},
            {"--firmware"});
        rc >= 0)
        return rc;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--firmware") return firmware(argc, argv);
    kblink::set_program(kblink::Program::kbsend);
    if (argc < 2) {
        err(kUsage);
        return kExitUsage;
    }
    disable_bioskey();
    LedCarrier led;
    uint8_t value = 0;
    for (int i = 1; i < argc; ++i) {
        const tools::Word w = tools::classify(argv[i]);
        std::string bytes;
        bool from_s_word = false;
        if (w.option) {
            const char c = w.letter();
            if (c == '?' || c == 'H') {
                err(kUsage);
                return kExitUsage;
            }
            if (c == 'W') {
                led.on = true;
                continue;
            }
            close_exchange();
            err("Parameter fehlerhaft.\n");
            return kExitBadOption;
        }
        if (!w.text.empty() && w.text[0] == 'S') {
            bytes = w.text.substr(1);
            from_s_word = true;
        } else {
            if (const auto v = tools::scan_hex(w.text)) value = static_cast<uint8_t>(*v);
            bytes.push_back(static_cast<char>(value));
        }
        for (char ch : bytes) {
            kb_flag2 = 0;
            if (send_byte(static_cast<uint8_t>(ch), led) != kblink::kAck) {
                close_exchange();
                out(from_s_word ? "not possible.(1)\n" : "not possible.(2)\n");
                tools::report_cable_reason();
                return kExitNotAcknowledged;
            }
        }
    }
    enable_bioskey();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return cli::finish(run(argc, argv));
}
