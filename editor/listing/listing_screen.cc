// The screen listing: one line per record in a scrolling window; a chosen record opens in the
// key editor.
#include <algorithm>

#include "editor/keys/key_editor.h"
#include "editor/listing/listing.h"
#include "editor/listing/listing_records.h"
#include "editor/screen/list_window.h"
#include "tui/keys.h"

using namespace tui;

namespace editor {

namespace {

constexpr int kRows = 19;  // list lines, frame rows 2-20

}  // namespace

void show_listing() {
    ListWindow w{.rows = kRows, .region_width = 76};
    w.lines = count_records();
    if (!open_list_window(w, 5100)) return;
    for (;;) {
        const ListStep step = list_window_step(w, listing_line);
        if (step.kind == ListStep::kClose) break;
        if (step.kind == ListStep::kChoose) {
            const ListedRecord r = find_record(w.current());
            if (r.record) {
                edit_one_string(r.key, r.place);
                raise_list_window(w);
                w.lines = count_records();
            }
        } else if (step.code == kKeyPgDn || step.code == kKeyPgUp) {
            // A page key scrolls the page and leaves the bar on its row.
            const int page = step.code == kKeyPgDn ? kRows : -kRows;
            w.first = std::clamp(w.first + page, 0, std::max(w.lines - kRows, 0));
        }
    }
    close_list_window(w);
}

}  // namespace editor
