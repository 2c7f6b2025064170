// The undo history: packed tables before each change, and the steps undone that can be redone.
#include "editor/undo.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "core/image_layout.h"
#include "core/settings.h"
#include "core/table_state.h"
#include "editor/picture/picture.h"

using namespace core;

namespace editor {

namespace {

struct Step {
    std::string name;  // what the step changed, for the status message
    TableState state;  // the table on the other side of the step
};

struct History {
    std::deque<Step> undo;
    std::vector<Step> redo;
    TableState current;               // the table as the last begin or record left it
    std::optional<TableState> saved;  // the table the file holds, when known
    std::string command;              // name of the running command
    bool command_names_keys = false;
    bool active = false;  // inside undo_begin ... undo_end
};

History& history() {
    static History h;
    return h;
}

// `name` followed by the positions of the keys that differ between two tables, when one or two
// do ("Copy key A05", "Swap keys A02 A03").
std::string step_name(std::string_view name, const TableState& before, const TableState& after) {
    std::string out(name);
    const auto a = key_parts(before), b = key_parts(after);
    std::vector<int> changed;
    for (int k = 0; k < image::kKeyCount; ++k) {
        if (!std::ranges::equal(a[k], b[k])) changed.push_back(k);
    }
    if (changed.empty() || changed.size() > 2) return out;
    for (int k : changed) (out += ' ') += number_to_key_pos(image::kKeyCodeBase + k);
    return out;
}

size_t step_bytes(const Step& s) {
    return sizeof(Step) + s.state.capacity() + s.name.capacity();
}

// Moves the last step of `from` across: the table goes back to the step's state, and the
// table it leaves becomes a step of `to` under the same name.
template <typename From, typename To>
std::string move_step(From& from, To& to, const char* done, const char* none) {
    History& h = history();
    if (from.empty()) return none;
    Step step = std::move(from.back());
    from.pop_back();
    h.current = save_table_state();
    if (!restore_table_state(step.state)) return none;
    std::string message = done + step.name;
    to.push_back({std::move(step.name), std::move(h.current)});
    h.current = std::move(step.state);
    follow_file_state();
    return message;
}

}  // namespace

void undo_reset() {
    History& h = history();
    h.undo.clear();
    h.redo.clear();
    h.current = save_table_state();
    h.saved = h.current;
    modified = 0;
}

void undo_note_saved() {
    history().saved = save_table_state();
}

void follow_file_state() {
    const History& h = history();
    modified = h.saved && *h.saved == save_table_state() ? 0 : 1;
}

void undo_begin(std::string_view name, bool names_keys) {
    History& h = history();
    h.current = save_table_state();
    h.command = name;
    h.command_names_keys = names_keys;
    h.active = true;
}

void undo_record(std::string_view name, bool names_keys) {
    History& h = history();
    if (!h.active) return;
    TableState now = save_table_state();
    if (now == h.current) return;
    if (name.empty()) {
        name = h.command;
        names_keys = h.command_names_keys;
    }
    std::string label = names_keys ? step_name(name, h.current, now) : std::string(name);
    h.undo.push_back({std::move(label), std::move(h.current)});
    if (h.undo.size() > static_cast<size_t>(kUndoLimit)) h.undo.pop_front();
    h.redo.clear();
    h.current = std::move(now);
}

void undo_end() {
    undo_record();
    history().active = false;
}

std::string undo_step() {
    History& h = history();
    return move_step(h.undo, h.redo, "Undone: ", "Nothing to undo");
}

std::string redo_step() {
    History& h = history();
    return move_step(h.redo, h.undo, "Redone: ", "Nothing to redo");
}

UndoFigures undo_figures() {
    const History& h = history();
    UndoFigures f;
    f.undo_steps = static_cast<int>(h.undo.size());
    f.redo_steps = static_cast<int>(h.redo.size());
    const auto add = [&f](const Step& s) {
        f.bytes += step_bytes(s);
        f.largest_step = std::max(f.largest_step, step_bytes(s));
    };
    for (const Step& s : h.undo) add(s);
    for (const Step& s : h.redo) add(s);
    return f;
}

}  // namespace editor
