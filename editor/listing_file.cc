// The file listing: the table as a KTS source that ktbc compiles back. A file it replaces is
// kept beside it as NAME.KTS.bak, since a hand-written source is worth more than a listing.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "core/settings.h"
#include "editor/file_commands.h"
#include "editor/file_list.h"
#include "editor/listing.h"
#include "editor/listing_message.h"
#include "editor/listing_records.h"
#include "editor/messages.h"
#include "keytext/listing.h"
#include "platform/files.h"
#include "tui/keys.h"

namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Asks before an existing file is replaced, naming it and its backup.
bool may_replace(const std::string& file) {
    if (access(platform::resolve_dos_name(file).c_str(), F_OK) != 0) return true;
    const std::string question =
        file + " exists.\nReplace it? The old file is kept as " + file + ".bak (Y/n) ? ";
    return Ask_YesNo(question.c_str()) == tui::kKeyEnter;
}

// Copies the file about to be replaced to NAME.bak; returns 0 or the system's error.
int keep_backup(const std::string& file) {
    const std::string existing = platform::resolve_dos_name(file);
    if (access(existing.c_str(), F_OK) != 0) return 0;
    std::ifstream in(existing, std::ios::binary);
    if (!in) return errno != 0 ? errno : EIO;
    const std::vector<uint8_t> old{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return EIO;
    return platform::write_file_atomic(existing + ".bak", old);
}

}  // namespace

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
    if (!may_replace(file)) return;
    const keytext::KtsListing listing = keytext::kts_listing(name ? name : "", input_mode);
    const int box =
        open_listing_message("Output to file " + file, keytext::inexact_note(listing.inexact));
    int error = keep_backup(file);
    if (error != 0) {
        Display_Errormeldung("Error while keeping the old file as %s.bak: %s", file.c_str(),
                             std::strerror(error));
    } else if ((error = platform::write_file_atomic(file, bytes_of(listing.text))) != 0) {
        Display_Errormeldung("Error while writing the file: %s", std::strerror(error));
    }
    wait_listing_message(box);
}
