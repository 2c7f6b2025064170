// Storing a key dialog's level in a key's chain: replacing the level of the same (mask, value),
// inserting it in order, or deleting it.
#pragma once

#include "core/key_table.h"
#include "editor/keys/level_form.h"

namespace editor {

// Where the dialog goes on after a store, and whether the table changed.
struct StoreResult {
    int place = 0;  // level place to show; the level count means "New level"
    bool changed = false;
};

// Stores `level` on key `key` (0-141). A record replaces the one with its (mask, value) and is
// shown at its new place; a removal deletes that level and shows the level at the same place,
// or the last one. `shown_place` is kept when nothing was there to remove.
StoreResult store_level(int key, StoredLevel level, int shown_place);

// True when two chains hold the same records in the same order.
bool same_chain(const core::Chain& a, const core::Chain& b);

}  // namespace editor
