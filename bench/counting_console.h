// What the screen benchmarks measure with: a headless console that counts, at every present,
// the cells that changed since the previous one (what the terminal presenter sends), and the
// process's CPU time.
#pragma once

#include <time.h>

#include <vector>

#include "platform/headless_console.h"

// Counts, at every present, the cells that differ from the previous present.
class CountingConsole : public platform::HeadlessConsole {
  public:
    CountingConsole() : HeadlessConsole(25, 80) {}
    void present() override {
        if (!counting) return;
        std::vector<platform::Cell> now;
        for (int r = 1; r <= rows(); ++r) {
            for (int c = 1; c <= cols(); ++c) now.push_back(cell(r, c));
        }
        if (!last_.empty()) {
            for (size_t i = 0; i < now.size(); ++i) {
                if (now[i].ch != last_[i].ch || now[i].attr != last_[i].attr) ++changed;
            }
            ++presents;
        }
        last_ = std::move(now);
    }
    bool counting = false;
    long changed = 0;
    long presents = 0;

  private:
    std::vector<platform::Cell> last_;
};

inline double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}
