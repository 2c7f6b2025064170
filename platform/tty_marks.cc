// Decoding of a marking tty's input.
#include "platform/tty_marks.h"

namespace platform {

int MarkDecoder::feed(const uint8_t* in, int n, RxByte* out) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        switch (state) {
            case State::data:
                if (b == 0xFF) {
                    state = State::escape;
                } else {
                    out[k++] = RxByte{b, false};
                }
                break;
            case State::escape:
                if (b == 0x00) {
                    state = State::mark;
                    break;
                }
                // FFh FFh is a data FFh. The line discipline sends nothing else after FFh;
                // a stream that does is not to be trusted, so the byte counts as damaged.
                out[k++] = RxByte{b, b != 0xFF};
                state = State::data;
                break;
            case State::mark:
                out[k++] = RxByte{b, true};
                state = State::data;
                break;
        }
    }
    return k;
}

}  // namespace platform
