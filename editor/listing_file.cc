// The file listing: the table as a KTS source that ktbc compiles back.
#include <cerrno>
#include <cstring>
#include <span>

#include "editor/file_commands.h"
#include "editor/file_list.h"
#include "editor/listing.h"
#include "editor/listing_message.h"
#include "editor/listing_records.h"
#include "editor/messages.h"
#include "editor/picture.h"
#include "keytext/listing.h"
#include "platform/files.h"

namespace {
constexpr size_t kCompilerLineChars = 200;
}  // namespace

std::string kts_listing(std::string_view name) {
    int lines = 0;
    std::string text = keytext::setup_header(name, lines);
    for_each_record([&](const ListedRecord& r) {
        // The compiler reads at most 200 characters of a line and takes the rest as a line of
        // its own, where an open quote would swallow the records that follow: a longer line
        // goes into the file as a comment.
        // A key the model has no position for cannot be named either.
        const std::string line = record_listing_line(r);
        const std::string_view position = NumberToKeyPos(image::kKeyCodeBase + r.key);
        const bool readable = line.size() <= kCompilerLineChars && !position.empty();
        text += readable ? line + "\n" : "! " + line + "\n";
    });
    return text;
}

std::string kts_file_name(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < base) dot = name.size();
    return std::string(name.substr(0, dot)) + ".KTS";
}

void Liste_to_File(const char* name) {
    if (count_records() == 0) return;
    std::string file = kts_file_name(name ? name : "");
    // A table without a name yet gets one from the requester.
    if (has_wildcards(file)) {
        const std::string chosen = choose_file_name("*.KTS", "Save file as ...", "~Enter=SAVE");
        if (chosen.empty()) return;
        file = kts_file_name(chosen);
    }
    if (!may_overwrite(file)) return;
    const int box = open_listing_message("Output to file " + file);
    const std::string text = kts_listing(name ? name : "");
    const int error = platform::write_file_atomic(
        file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (error != 0) Display_Errormeldung("Error while writing the file: %s", std::strerror(error));
    wait_listing_message(box);
}
