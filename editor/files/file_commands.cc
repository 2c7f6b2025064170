// The File menu's commands: load, save, New, the transfers, Save Configuration, leaving.
#include "editor/files/file_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/defaults.h"
#include "core/image_layout.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/files/file_list.h"
#include "editor/files/requester.h"
#include "editor/menu_bar.h"
#include "editor/screen/field_text.h"
#include "editor/screen/messages.h"
#include "editor/screen/status_line.h"
#include "editor/settings/config_file.h"
#include "editor/settings/use_interface.h"
#include "editor/state.h"
#include "editor/transfer/transfer.h"
#include "editor/undo.h"
#include "platform/files.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

namespace editor {

FileChooser file_chooser = file_requester;

namespace {

using Image = std::array<uint8_t, image::kMaxImageSize>;

void set_help(int number) {
    tui::help_reference = tui::get_help_text(number);
}

bool ask(int text_number) {
    return ask_yes_no(tui::get_menu_text(text_number)) == tui::kKeyEnter;
}

std::string with_extension(std::string name) {
    name = field_text(name);
    if (!name.empty() && lacks_extension(name)) {
        const size_t slash = name.find_last_of("/\\");
        name += in_case_of(slash == std::string::npos ? name : name.substr(slash + 1), ".ktb");
    }
    return name;
}

bool is_pattern(const std::string& name) {
    return name.empty() || has_wildcards(name);
}

void report(bool interactive, const std::string& name, const char* what, const char* reason) {
    if (interactive) {
        show_error("%s: %s", what, reason);
    } else {
        std::fprintf(stderr, "%s: %s: %s: %s\n", program_base_name().c_str(), name.c_str(), what,
                     reason);
    }
}

// The requester's start pattern: the current file's directory with "*.KTB". A pattern, never a
// plain name, so a requester left with Esc (which hands the pattern back) chooses nothing.
std::string requester_pattern() {
    if (!has_file_name()) return current_file_name;
    const size_t slash = current_file_name.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : current_file_name.substr(0, slash + 1)) +
           "*.KTB";
}

// The name chosen in the requester started in the current file's directory; empty for none.
std::string choose_file(const char* title, const char* action) {
    return choose_file_name(requester_pattern().c_str(), title, action);
}

// Reads up to a whole image; returns the byte count, or -1 with the reason reported.
int read_image(const std::string& name, Image& buffer, bool interactive) {
    const int fd = platform::open_dos(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(interactive, name, "Unable to open file for reading", std::strerror(errno));
        return -1;
    }
    size_t got = 0;
    int err = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (err || got == 0) {
        report(interactive, name, "Error while reading a file",
               err ? std::strerror(err) : "the file is empty");
        return -1;
    }
    // Anything else than an image would replace the table with garbage.
    if (got < image::kMagicSize ||
        std::memcmp(buffer.data(), image::kMagic.data(), image::kMagicSize) != 0) {
        report(interactive, name, "Error while reading a file", "not a key-table file");
        return -1;
    }
    return static_cast<int>(got);
}

// Runs the modified question before a command that replaces the table. False when the user
// wanted the table saved and it was not: the command must not go on.
bool offer_save() {
    if (!modified) return true;
    set_help(1004);
    if (!ask(1003)) return true;
    if (!save_table_file(true)) return false;
    modified = 0;
    return true;
}

// Asks before writing a table whose alphanumeric block is incomplete. True to go on.
bool unassigned_ok() {
    if (alpha_block_complete()) return true;
    const char* saved_help = tui::help_reference;
    set_help(1009);
    const bool yes = ask(1008);
    tui::help_reference = saved_help;
    return yes;
}

}  // namespace

std::string choose_file_name(const char* pattern, const char* title, const char* action) {
    const char* chosen = file_chooser(pattern, title, action);
    std::string name = field_text(chosen ? chosen : "");
    return has_wildcards(name) ? std::string() : name;
}

bool lacks_extension(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return name.find('.', start) == std::string_view::npos;
}

bool may_overwrite(const std::string& name) {
    if (access(platform::resolve_dos_name(name).c_str(), F_OK) != 0) return true;
    const char* saved_help = tui::help_reference;
    set_help(1006);
    const bool yes = ask(1005);
    tui::help_reference = saved_help;
    return yes;
}

bool load_table_file(std::string name, bool interactive) {
    name = with_extension(std::move(name));
    if (name.empty()) return false;
    // Temporary files that a killed save of this file left behind go first.
    platform::remove_stale_temporaries(platform::resolve_dos_name(name));
    Image buffer{};
    const int count = read_image(name, buffer, interactive);
    if (count < 0) return false;
    load_table_from_image(buffer.data(), count, kReadAll);
    current_file_name = name;
    return true;
}

bool save_table_file(bool with_requester) {
    Image buffer{};
    const int size = build_image(buffer);
    std::string name = current_file_name;
    if (with_requester) {
        name = with_extension(choose_file("Save file as ...", "~Enter=SAVE"));
        if (is_pattern(name)) return false;  // left without a name
        if (!may_overwrite(name)) return false;
    }
    if (size > static_cast<int>(buffer.size())) {
        show_error("Error while writing the file: the table is larger than %zu bytes",
                   buffer.size());
        return false;
    }
    const int err = platform::write_file_atomic(
        name, std::span<const uint8_t>(buffer.data(), static_cast<size_t>(size)));
    if (err) {
        const bool writing = err == ENOSPC || err == EIO || err == EFBIG || err == EDQUOT;
        show_error("%s: %s",
                   writing ? "Error while writing the file" : "Unable to open file for writing",
                   platform::error_text(err).c_str());
        return false;
    }
    current_file_name = name;
    undo_note_saved();
    return true;
}

void command_open() {
    if (!offer_save()) return;
    set_help(1100);
    const std::string name = choose_file("Load file", "~Enter=LOAD");
    if (is_pattern(name)) return;
    if (load_table_file(name, true)) {
        enable_write_keytable();
        modified = 0;
        undo_reset();  // another table: its own history
    }
}

void command_new() {
    if (!offer_save()) return;
    set_help(1200);
    current_file_name = "*.KTB";
    show_file_name();
    load_defaults(0);
    enable_write_keytable();
    modified = 0;
    undo_reset();
}

void command_save() {
    if (!unassigned_ok()) return;
    set_help(1300);
    if (has_file_name()) {
        if (save_table_file(false)) modified = 0;
    } else if (save_table_file(true)) {
        modified = 0;
    }
}

void command_save_as() {
    set_help(1300);
    if (!unassigned_ok()) return;
    if (save_table_file(true)) modified = 0;
}

void command_read_keytable() {
    if (!offer_save()) return;
    set_help(1500);
    ktb_read();
    enable_saving();
    // The table read can be undone; it counts as modified when it differs from the file's.
}

void command_write_keytable() {
    set_help(1600);
    if (unassigned_ok()) ktb_write();
}

void command_use_interface() {
    edit_use_interface();  // rebuilds com_parameter_string when it ends with Enter
}

void command_save_configuration() {
    const std::string path = configuration_save_path();
    if (const int err = write_configuration(path)) {
        show_error("Save Configuration failed: %s", platform::error_text(err).c_str());
        return;
    }
    const uint16_t wait = tui::key_wait_seconds;
    tui::key_wait_seconds = 3;
    show_message("Configuration saved as '%s'", path.c_str());
    tui::key_wait_seconds = wait;
}

bool confirm_leave() {
    if (!offer_save()) return false;
    set_help(1002);
    return ask(1001);
}

}  // namespace editor
