// List, SVG picture: the drawing KTBINFO --svg makes of a table file, made of the table in the
// editor.
#include "editor/picture/picture_file.h"

#include <unistd.h>

#include <span>

#include "core/table_snapshot.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_list.h"
#include "editor/listing/listing_message.h"
#include "editor/listing/listing_records.h"
#include "editor/screen/messages.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "svg/keyboard_svg.h"
#include "tui/keys.h"

namespace editor {

std::string picture_file_name(std::string_view name) {
    return with_extension_of(name, ".svg");
}

void write_picture_file(const char* name) {
    std::string table = name ? name : "";
    std::string file = picture_file_name(table);
    if (has_wildcards(file)) {
        const std::string chosen = choose_file_name("*.SVG", "Save picture as ...", "~Enter=SAVE");
        if (chosen.empty()) return;
        file = picture_file_name(chosen);
        table = chosen;
    }
    if (access(platform::resolve_dos_name(file).c_str(), F_OK) == 0) {
        const std::string question = file + " exists.\nReplace it (Y/n) ? ";
        if (ask_yes_no(question.c_str()) != tui::kKeyEnter) return;
    }
    const std::string drawing = svg::keyboard_svg(table::current_snapshot(), table);
    const int box = open_listing_message("Picture to file " + file);
    const auto* bytes = reinterpret_cast<const uint8_t*>(drawing.data());
    // A table named NAME.SVG is not replaced by its own picture.
    if (const int error =
            platform::write_file_atomic(file, std::span(bytes, drawing.size()), table))
        show_error("Error while writing the file: %s", platform::error_text(error).c_str());
    wait_listing_message(box);
}

}  // namespace editor
