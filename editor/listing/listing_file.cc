// The file listing: the table as a KTS source that ktbc compiles back. A file it replaces is
// kept beside it as NAME.KTS.bak (or NAME.KTS.bak.1, ... when an older backup differs), since
// a hand-written source is worth more than a listing.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "core/settings.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_list.h"
#include "editor/listing/listing.h"
#include "editor/listing/listing_message.h"
#include "editor/listing/listing_records.h"
#include "editor/screen/messages.h"
#include "keytext/listing.h"
#include "platform/files.h"
#include "tui/keys.h"

using namespace core;

namespace editor {

namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The old content of `file`; false when there is none (or it cannot be read: `error`).
bool old_content(const std::string& file, std::vector<uint8_t>& old, int& error) {
    error = platform::read_file(file, old, SIZE_MAX);
    if (error == ENOENT) error = 0;
    return error == 0 && access(platform::resolve_dos_name(file).c_str(), F_OK) == 0;
}

// Asks before an existing file is replaced, naming it and the backup it would get.
bool may_replace(const std::string& file) {
    std::vector<uint8_t> old;
    int error = 0;
    if (!old_content(file, old, error) && error == 0) return true;
    const std::string backup = platform::plan_backup(file + ".bak", old).path;
    const std::string question =
        file + " exists.\nReplace it? The old file is kept as " + backup + " (Y/n) ? ";
    return ask_yes_no(question.c_str()) == tui::kKeyEnter;
}

// Keeps the file about to be replaced as its backup; returns the result with the name used.
platform::Backup keep_backup(const std::string& file) {
    std::vector<uint8_t> old;
    platform::Backup backup;
    if (!old_content(file, old, backup.error)) {
        backup.path = file + ".bak";
        return backup;
    }
    return platform::write_backup(platform::resolve_dos_name(file) + ".bak", old,
                                  platform::resolve_dos_name(file));
}

}  // namespace

std::string with_extension_of(std::string_view name, std::string_view extension) {
    const size_t slash = name.find_last_of("/\\");
    const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < base) dot = name.size();
    return std::string(name.substr(0, dot)) + in_case_of(name.substr(base, dot - base), extension);
}

std::string kts_file_name(std::string_view name) {
    return with_extension_of(name, ".kts");
}

void write_listing_file(const char* name) {
    if (count_records() == 0) return;
    std::string file = kts_file_name(name ? name : "");
    // A table without a name yet gets one from the requester.
    if (has_wildcards(file)) {
        const std::string chosen = choose_file_name("*.KTS", "Save file as ...", "~Enter=SAVE");
        if (chosen.empty()) return;
        file = kts_file_name(chosen);
    }
    if (!may_replace(file)) return;
    const keytext::KtsListing listing = keytext::kts_listing(name ? name : "", input_mode);
    const int box =
        open_listing_message("Output to file " + file, keytext::inexact_note(listing.inexact));
    const platform::Backup backup = keep_backup(file);
    int error = 0;
    if (backup.error != 0) {
        show_error("Error while keeping the old file as %s: %s", backup.path.c_str(),
                   platform::error_text(backup.error).c_str());
    } else if ((error = platform::write_file_atomic(file, bytes_of(listing.text))) != 0) {
        show_error("Error while writing the file: %s", platform::error_text(error).c_str());
    }
    wait_listing_message(box);
}

}  // namespace editor
