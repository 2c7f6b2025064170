// Test fixtures of the keyboard link: a scripted fake line, the emulated keyboard wired in as
// cable and serial ports, a fake clock and an output that records what the procedures show.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/emu_line.h"
#include "emulator/keyboard.h"
#include "kblink/kblink.h"
#include "platform/clock.h"

namespace kblink::testing {

// Records everything the procedures show.
class RecordingOutput : public Output {
  public:
    void progress_mark() override { ++marks; }
    void discard_console_key() override { ++discards; }
    void error_box(std::string_view t) override { boxes += std::string(t) + "\n"; }
    void text(std::string_view s) override { texts += s; }
    void learn_begin() override { window += "<open>"; }
    void learn_print(std::string_view s) override { window += s; }
    void learn_end() override { window += "<close>"; }
    bool interrupted() override { return stop; }
    int marks = 0, discards = 0;
    bool stop = false;  // the user stopped the exchange
    std::string boxes, texts, window;
};

// A line whose far side is a function: every written byte goes to `answer`, which returns the
// bytes the keyboard sends back; `inject` queues bytes as if sent unasked.
class FakeLine : public platform::Line {
  public:
    struct Shared {
        std::string written;
        std::deque<platform::RxByte> rx;
        std::function<std::string(uint8_t)> answer;
        bool dtr = false, rts = false;
        int holdoffs = 0;
        platform::LineSettings format{};
        bool refuse_format = false;
        bool refuse_write = false;
        // Only while DTR and RTS are on does the far side send (serial lines).
        bool flow = false;
        // The device went away: reads report the line gone.
        bool gone = false;
        // Lines opened per port (0 the cable).
        int opens[3] = {0, 0, 0};
        // A byte the far side sends without end, one per 100 us (-1: none).
        int flood = -1;
    };
    explicit FakeLine(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    int fd() const override { return -1; }
    bool pending() const override {
        return (s_->flood >= 0 || !s_->rx.empty()) && (!s_->flow || (s_->dtr && s_->rts));
    }
    bool write_byte(uint8_t b, int64_t) override {
        if (s_->refuse_write) return false;
        s_->written.push_back(static_cast<char>(b));
        if (s_->answer)
            for (char c : s_->answer(b)) s_->rx.push_back({static_cast<uint8_t>(c), false});
        return true;
    }
    int read(platform::RxByte* out, int max) override {
        if (s_->gone) return -1;
        int n = 0;
        if (s_->flood >= 0 && pending()) {
            for (; n < max; ++n) out[n] = {static_cast<uint8_t>(s_->flood), false};
            platform::sleep_us(100 * int64_t{n});
            return n;
        }
        while (n < max && pending()) {
            out[n++] = s_->rx.front();
            s_->rx.pop_front();
        }
        return n;
    }
    bool set_format(const platform::LineSettings& f) override {
        s_->format = f;
        return !s_->refuse_format;
    }
    void set_modem(bool dtr, bool rts) override {
        if (s_->dtr && s_->rts && !(dtr && rts)) ++s_->holdoffs;
        s_->dtr = dtr;
        s_->rts = rts;
    }

  private:
    std::shared_ptr<Shared> s_;
};

// An upload by hand with the editor's link: open (when msdos_mode is 1 or on the serial
// port), the upload command `cmd` with the carrier, then every code until ECh or 1 s of
// silence. Returns the codes, ECh included; the port or the capture is removed again.
inline std::string raw_upload(uint8_t cmd) {
    const bool serial = use_interface.interface != 0;
    if (serial ? open_rs232(com_parameter_string.c_str(), 1) != 0 : disable_bioskey() != 1)
        return "";
    std::string codes;
    if (msdos_mode == 1 || serial) snd_data2(kOpen);
    if (snd_data2(cmd)) {
        for (;;) {
            const uint8_t c = serial ? getcom() : get_scan_code();
            if (c) {
                codes.push_back(static_cast<char>(c));
                if (c == kUploadEnd) break;
            } else if (!wait_input(1'000'000)) {
                break;
            }
        }
    }
    if (serial) {
        close_rs232();
    } else {
        enable_bioskey();
    }
    return codes;
}

// Bytes of upload codes (pairs of hex-digit make codes; a trailing ECh is dropped).
inline std::vector<uint8_t> upload_bytes(const std::string& codes) {
    std::vector<uint8_t> out(codes.size() / 2);
    scan2bin(reinterpret_cast<const uint8_t*>(codes.data()), out.data(), out.size());
    return out;
}

// A fake clock, a recording output and a clean link for every test.
class LinkTest : public ::testing::Test {
  protected:
    LinkTest() : scope_(clock) {
        kblink::reset();
        set_output(&out);
    }
    ~LinkTest() override {
        kblink::reset();
        set_line_opener({});
        set_output(nullptr);
    }
    // Every port opens a fake line sharing the returned state; `missing` ports do not open.
    std::shared_ptr<FakeLine::Shared> use_fake(bool missing = false) {
        auto s = std::make_shared<FakeLine::Shared>();
        set_line_opener([s, missing](int port) -> std::unique_ptr<platform::Line> {
            if (missing) return nullptr;
            ++s->opens[port];
            s->flow = port != 0;
            return std::make_unique<FakeLine>(s);
        });
        return s;
    }
    // Queues bytes on a fake line as if the keyboard sent them unasked.
    static void inject(FakeLine::Shared& s, std::string_view bytes, bool error = false) {
        for (char c : bytes) s.rx.push_back({static_cast<uint8_t>(c), error});
    }
    // Every port opens a line to the emulated keyboard `kb` (ports 1, 2 as serial lines).
    void use_keyboard(emulator::Keyboard& kb) {
        set_line_opener([this, &kb](int port) {
            auto l = std::make_unique<emulator::EmuLine>(kb, port != 0);
            l->transcript = &transcript;
            return l;
        });
    }
    // Microseconds of fake time spent by `f`.
    int64_t elapsed(const std::function<void()>& f) {
        const int64_t t0 = platform::now_us();
        f();
        return platform::now_us() - t0;
    }

    platform::FakeClock clock;
    RecordingOutput out;
    std::string transcript;

  private:
    platform::ScopedClock scope_;
};

}  // namespace kblink::testing
