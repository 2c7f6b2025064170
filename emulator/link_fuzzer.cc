// Fuzz target for the parsers of the keyboard link: the first line of the input is a serial
// parameter string (driver and interface record), the rest goes through the virtual-line
// decoder and into the emulated keyboard. Nothing may fault, and the keyboard's header must
// stay consistent. Built with libFuzzer under clang; otherwise a small main runs it over the
// files named on the command line.
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/keyboard.h"
#include "kblink/kblink.h"
#include "platform/vline.h"

using namespace kblink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t nl = in.find('\n');
    const std::string param = in.substr(0, nl);
    const std::string rest = nl == std::string::npos ? "" : in.substr(nl + 1);

    kblink::set_line_opener([](int) { return nullptr; });  // parse only: no port opens
    for (const kblink::Program p : {kblink::Program::editor, kblink::Program::ktbread}) {
        kblink::set_program(p);
        if (open_rs232(param.c_str(), 1) != -1) __builtin_trap();
    }
    UseInterfaceRecord r;
    parse_use_interface(r, param);
    kblink::reset();

    platform::vline::Decoder dec;
    dec.feed(rest);
    platform::vline::Frame f;
    platform::vline::Settings s;
    while (dec.next(f))
        if (f.type == platform::vline::kSettings) platform::vline::parse_settings(f.payload, s);

    emulator::Config cfg;
    cfg.capacity = 512;
    emulator::Keyboard kb(cfg);
    for (char c : rest) kb.receive(static_cast<uint8_t>(c));
    const auto& e = kb.eeprom();
    uint16_t sum = 0;
    for (size_t i = 4; i < e.size(); ++i) sum = static_cast<uint16_t>(sum + e[i]);
    if (e.size() != 512 || (e[2] << 8 | e[3]) != sum) __builtin_trap();
    return 0;
}
