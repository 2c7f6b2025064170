// The printer listing: the setup header and the record lines in pages of 58 lines.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "editor/listing/listing.h"
#include "editor/listing/listing_message.h"
#include "editor/listing/listing_records.h"
#include "editor/screen/messages.h"
#include "keytext/listing.h"
#include "platform/printer.h"
#include "tui/frame.h"

namespace editor {

namespace {

// Prints the table as text pages. Setup header and record lines share one line counter, which
// decides where a page ends, while the three lines of the page header are not counted. The message
// box is closed on both ways out, after an error box if the printer failed.
constexpr int kPageLines = 58;
constexpr size_t kPaperWidth = 78;

void page_header(FILE* out, int page, const char* name) {
    if (page > 1) std::fputc('\f', out);
    const std::time_t now = std::time(nullptr);
    char date[32];
    // The text from ctime_r ends in a newline, so the fallback is a bare newline to keep the
    // header at three lines.
    if (!ctime_r(&now, date)) std::strcpy(date, "\n");
    std::fprintf(out, "page %d       %s", page, date);
    std::fprintf(out, "%s\n\n", name);
}

}  // namespace

void print_listing(const char* name) {
    if (count_records() == 0) return;
    if (!name) name = "";
    const int box = open_listing_message("Output to printer");
    platform::PrinterStream printer;
    if (!platform::open_printer(printer)) {
        show_error("Printer not ready.");
        tui::frame(box, tui::kOpClose, nullptr, 0);
        return;
    }
    FILE* out = printer.stream;
    int page = 1;
    page_header(out, page, name);
    int lines = 0;
    std::fputs(keytext::setup_header(name, lines).c_str(), out);
    for_each_record([&](const ListedRecord& r) {
        if (lines % kPageLines == 0) page_header(out, ++page, name);
        std::fputs(cut_line(record_listing_line(r), kPaperWidth).c_str(), out);
        std::fputc('\n', out);
        ++lines;
    });
    std::fputc('\f', out);
    const int error = platform::close_printer(printer);
    if (error != 0) show_error("Error while printing: %s", std::strerror(error));
    tui::frame(box, tui::kOpClose, nullptr, 0);
}

}  // namespace editor
