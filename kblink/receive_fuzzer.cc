// Fuzz target of the link's receive side: the host runs one exchange (identification, clear,
// download, upload, learning, the tools' handlers) while the input decides every byte the
// keyboard sends and when it arrives. Answers come at once after a written byte or during a
// wait, after a delay the input picks; once the input is used up the keyboard is silent. Every
// exchange must end (time passes only on the fake clock), and nothing may fault or overrun.
#include <poll.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "kblink/kblink.h"
#include "platform/clock.h"

using namespace kblink;

namespace {

// The keyboard's side, read from the fuzz input.
struct Script {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::deque<platform::RxByte> rx;  // bytes arrived, not yet read by the host
    bool gone = false;                // the line went away (read reports -1)

    bool more() const { return pos < size; }
    uint8_t next() { return pos < size ? data[pos++] : 0; }
    // An answer: a count 0-3 (bit 2 marks the bytes with a line error, bit 3 drops the line
    // after them), then the bytes.
    void answer() {
        if (!more()) return;
        const uint8_t c = next();
        for (int i = 0; i < (c & 3) && more(); ++i) rx.push_back({next(), (c & 4) != 0});
        if ((c & 0xF8) == 0xF8) gone = true;
    }
};
Script script;

class ScriptLine : public platform::Line {
  public:
    int fd() const override { return -1; }
    bool pending() const override { return !script.rx.empty(); }
    bool write_byte(uint8_t, int64_t) override {
        script.answer();
        return true;
    }
    int read(platform::RxByte* out, int max) override {
        if (script.gone && script.rx.empty()) return -1;
        int n = 0;
        for (; n < max && !script.rx.empty(); ++n) {
            out[n] = script.rx.front();
            script.rx.pop_front();
        }
        return n;
    }
    bool set_format(const platform::LineSettings&) override { return true; }
    void set_modem(bool, bool) override {}
};

// Time moves only in waits: each wait takes a delay from the input (in steps of 1/256 of the
// time-out); when it falls inside the time-out an answer arrives then, else the wait times out.
class ScriptClock : public platform::Clock {
  public:
    int64_t now_us() override { return now_; }
    int64_t time_of_day_cs() override { return (now_ / 10'000) % 8'640'000; }
    int wait(pollfd*, nfds_t count, int64_t timeout_us) override {
        if (timeout_us < 0) timeout_us = 10'000'000;  // a wait for ever would hang the run
        if (count > 0 && script.more()) {
            const uint8_t d = script.next();
            if (d != 0xFF) {
                now_ += timeout_us * d / 256;
                script.answer();
                return 1;
            }
        }
        now_ += timeout_us;
        return 0;
    }

  private:
    int64_t now_ = 1'000'000'000;
};

class QuietOutput : public kblink::Output {
  public:
    void progress_mark() override {}
    void error_box(std::string_view) override {}
    void text(std::string_view) override {}
    void learn_print(std::string_view) override {}
};

void serial(const char* param) {
    use_interface.interface = 1;
    com_parameter_string = param;
}

// Reads what the tools' upload loops read until the keyboard stays silent.
template <typename Read>
void drain(Read read) {
    for (int i = 0; i < 20'000; ++i) {
        if (read() == 0 && !kblink::wait_input(1'000'000)) return;
    }
    __builtin_trap();  // more codes than the input could have sent
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static ScriptClock clock;
    static QuietOutput quiet;
    script = Script{};
    script.data = data + 1;
    script.size = size - 1;
    platform::set_clock(&clock);
    kblink::reset();
    kblink::set_output(&quiet);
    kblink::set_line_opener([](int) { return std::make_unique<ScriptLine>(); });

    static std::array<uint8_t, 1200> buffer;
    const uint8_t op = data[0];
    if (op & 0x80) msdos_mode = 0;  // the LED carrier
    switch (op & 0x0F) {
        case 0:
            read_kb_id();
            break;
        case 1:
            if (disable_bioskey() == 1) {
                init_key_table();
                enable_bioskey();
            }
            break;
        case 2:
        case 3: {
            if (op & 1) serial("COM1:9600,O,8,1");
            const int n = upload(buffer.data(), 1000);
            if (n < 0 || n > 1000) __builtin_trap();
            break;
        }
        case 4:
        case 5: {
            if (op & 1) serial("COM2:1200,E,7,2");
            static const uint8_t kData[40] = {0x48, 0x61, 0x6C, 0x76, 0x12, 0xFF, 0x00, 0x40};
            const int n = download(kData, sizeof kData);
            if (n < 0 || n > static_cast<int>(sizeof kData)) __builtin_trap();
            break;
        }
        case 6:
            serial("COM1:*");
            kblink::learn_com_parameter();
            break;
        case 7: {
            kblink::set_program(kblink::Program::kbread);
            if (open_keyboard() == 1) {
                snd_data2(kblink::kOpen);
                snd_data2(kblink::kUploadTable);
                drain(read_keyboard_code);
                close_keyboard();
            }
            break;
        }
        case 8:
        case 9: {
            kblink::set_program(op & 1 ? kblink::Program::ktbcopy_led : kblink::Program::kbcopy);
            if (disable_bioskey() == 1) {
                if (kblink::tool_open_download())
                    for (uint8_t b : {0x31, 0x32, 0x40}) snd_data2(b);
                enable_bioskey();
            }
            break;
        }
        case 10: {
            kblink::set_program(kblink::Program::ktbread);
            std::string param = "COM1:?";
            learn_rs232_parameter(param);
            if (open_rs232(param.c_str(), 1) == 0) {
                snd_data2(kblink::kOpen);
                snd_data2(kblink::kUploadAll);
                drain(getcom);
                close_rs232();
            }
            break;
        }
        case 11: {
            kblink::set_program(kblink::Program::ktbread);
            snd_data(kblink::kOpen);
            drain([] { return kblink::console_key() < 0 ? 0 : 1; });
            break;
        }
        default: {
            kblink::set_program(kblink::Program::kbsend);
            disable_bioskey();
            for (size_t i = 0; i < 8 && script.more(); ++i) snd_data(script.next());
            enable_bioskey();
            break;
        }
    }
    kblink::reset();
    kblink::set_line_opener({});
    kblink::set_output(nullptr);
    platform::set_clock(nullptr);
    return 0;
}
