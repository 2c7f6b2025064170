// Storing and deleting the levels of a key.
#include "editor/keys/level_store.h"

#include <algorithm>
#include <ranges>

using namespace core;

namespace editor {

// True when two records have the same level, attributes and content.
static bool same_record(const LevelRecord& a, const LevelRecord& b) {
    return a.mask == b.mask && a.value == b.value && a.attributes == b.attributes &&
           (a.content == nullptr) == (b.content == nullptr) &&
           std::ranges::equal(content_of(a), content_of(b));
}

bool same_chain(const Chain& a, const Chain& b) {
    const LevelRecord* x = a.get();
    const LevelRecord* y = b.get();
    for (; x && y; x = x->next.get(), y = y->next.get()) {
        if (!same_record(*x, *y)) return false;
    }
    return x == nullptr && y == nullptr;
}

StoreResult store_level(int key, StoredLevel level, int shown_place) {
    StoreResult result;
    if (key < 0 || key >= image::kKeyCount || level.too_long || level.gives_nothing) {
        result.place = shown_place;
        return result;
    }
    Chain& chain = key_assignments[key];
    LevelRecord* existing = chain_find(chain, level.mask, level.value);
    if (level.record) {
        if (existing && same_record(*existing, *level.record)) {
            result.place = level_index(chain, level.mask, level.value);
            return result;
        }
        if (existing) chain_remove(chain, existing);
        chain_enqueue(chain, std::move(level.record));
        result.place = level_index(chain, level.mask, level.value);
        result.changed = true;
        return result;
    }
    if (!level.remove || !existing) {
        result.place = std::clamp(shown_place, 0, count_levels(chain));
        return result;
    }
    const int place = level_index(chain, level.mask, level.value);
    chain_remove(chain, existing);
    result.place = std::min(place, std::max(count_levels(chain) - 1, 0));
    result.changed = true;
    return result;
}

}  // namespace editor
