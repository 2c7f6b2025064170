// Level records, the list toolkit and the table-wide operations of the key table.
#include "core/key_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/models.h"
#include "core/settings.h"

namespace core {

KeyTable key_assignments;

namespace {

// (mask, value) as one number, mask in the high byte, for ordering.
int key_of(uint8_t mask, uint8_t value) {
    // The operands are promoted to int, so the shift loses nothing and the result is never
    // negative: (0x8E, 0x02) gives 0x8E02, which ranks above 0x8E00 and 0x8C04.
    return mask << 8 | value;
}
int key_of(const LevelRecord& r) {
    return key_of(r.mask, r.value);
}

// Sets or clears an attribute in every record of every key; 1 when any record exists.
int for_all_records(uint8_t set, uint8_t clear) {
    int any = 0;
    for (Chain& head : key_assignments) {
        for (LevelRecord* r = head.get(); r; r = r->next.get()) {
            // Clearing comes before setting, so a bit given in both arguments ends up set.
            r->attributes = static_cast<uint8_t>((r->attributes & ~clear) | set);
            any = 1;
        }
    }
    return any;
}

bool valid_key(int k) {
    return k >= 0 && k < image::kKeyCount;
}

}  // namespace

// The move assignment detaches the rest of the chain before it deletes the old next record. That
// record therefore dies with a null `next`, and the destructor nests only one level deep whatever
// the length.
LevelRecord::~LevelRecord() {
    while (next) next = std::move(next->next);
}

std::span<const uint8_t> content_of(const LevelRecord& record) {
    if (!record.content) return {};
    const uint8_t* p = record.content.get();
    // The length comes from strlen, so the block must hold a zero byte, as make_record ensures.
    // The span points into the record and is valid only as long as its content block.
    return {p, std::strlen(reinterpret_cast<const char*>(p))};
}

Chain make_record(uint8_t mask, uint8_t value, uint8_t attributes,
                  std::span<const uint8_t> content) {
    size_t n = std::min<size_t>(content.size(), image::kMaxContent);
    // The search covers just the first 240 bytes, so the earlier of the limit and the first zero
    // wins: {0x1E, 0x00, 0x1F} keeps one byte.
    n = std::find(content.begin(), content.begin() + n, 0) - content.begin();
    Chain r(new (std::nothrow) LevelRecord);
    if (!r) return nullptr;
    r->content.reset(new (std::nothrow) uint8_t[n + 1]);
    if (!r->content) return nullptr;
    std::copy_n(content.begin(), n, r->content.get());
    r->content[n] = 0;
    r->mask = mask;
    r->value = value;
    r->attributes = attributes;
    return r;
}

void clear_chain(Chain& list) {
    list.reset();
}

// `list` may be any owning link, not just a chain's head: chain_insert and chain_enqueue pass a
// `next` pointer to insert in the middle. A null node leaves the list as it was.
LevelRecord* chain_add_head(Chain& list, Chain node) {
    LevelRecord* p = node.get();
    if (!p) return nullptr;
    // The old list must move behind the node first; assigning `list` before that would free it.
    // Records the node already had behind it are freed here.
    p->next = std::move(list);
    list = std::move(node);
    return p;
}

LevelRecord* chain_add_tail(Chain& list, Chain node) {
    LevelRecord* p = node.get();
    if (!p) return nullptr;
    // `link` walks over the owning pointers rather than the records, so an empty list needs no
    // case of its own.
    Chain* link = &list;
    while (*link) link = &(*link)->next;
    p->next.reset();
    *link = std::move(node);
    return p;
}

LevelRecord* chain_insert(Chain& list, Chain node, LevelRecord* after) {
    // `after` is not looked up in `list`, so the caller must pass a record that belongs to it.
    if (!list || !after) return chain_add_head(list, std::move(node));
    return chain_add_head(after->next, std::move(node));
}

LevelRecord* chain_enqueue(Chain& list, Chain node) {
    if (!node) return nullptr;
    // The walk passes strictly greater keys only, so a node with an equal key lands in front of
    // the existing one. The list must already be in descending order for the position to be right.
    const int key = key_of(*node);
    Chain* link = &list;
    while (*link && key_of(**link) > key) link = &(*link)->next;
    return chain_add_head(*link, std::move(node));
}

Chain chain_remove_head(Chain& list) {
    if (!list) return nullptr;
    Chain head = std::move(list);
    // Moving `next` out leaves the returned node on its own, so freeing it does not take the rest
    // of the chain along.
    list = std::move(head->next);
    return head;
}

Chain chain_remove_tail(Chain& list) {
    if (!list) return nullptr;
    Chain* link = &list;
    while ((*link)->next) link = &(*link)->next;
    return std::move(*link);
}

Chain chain_remove(Chain& list, LevelRecord* node) {
    for (Chain* link = &list; *link; link = &(*link)->next) {
        // The match is by address, not by mask and value, so duplicates of a level stay apart.
        // Passing the link itself lets chain_remove_head close the gap.
        if (link->get() == node) return chain_remove_head(*link);
    }
    return nullptr;
}

LevelRecord* chain_find(const Chain& list, uint8_t mask, uint8_t value) {
    for (LevelRecord* r = list.get(); r; r = r->next.get()) {
        if (r->mask == mask && r->value == value) return r;
    }
    return nullptr;
}

int count_levels(const Chain& list) {
    int n = 0;
    for (const LevelRecord* r = list.get(); r; r = r->next.get()) ++n;
    return n;
}

LevelRecord* level_at(const Chain& list, int n) {
    if (n < 0) return nullptr;
    LevelRecord* r = list.get();
    for (; r && n > 0; --n) r = r->next.get();
    return r;
}

int level_index(const Chain& list, uint8_t mask, uint8_t value) {
    int i = 0;
    for (const LevelRecord* r = list.get(); r; r = r->next.get(), ++i) {
        if (r->mask == mask && r->value == value) return i;
    }
    // This is also the answer for the first record; use chain_find where a missing level matters.
    return 0;
}

void clear_table() {
    for (Chain& head : key_assignments) head.reset();
}

int protect_all_keys() {
    return for_all_records(image::kAttrProtected, 0);
}

int unprotect_all_keys() {
    return for_all_records(0, image::kAttrProtected);
}

Chain copy_chain(const Chain& list) {
    Chain copy;
    // `tail` stays on the empty link at the end, so records are appended in source order without
    // walking the copy again, and duplicates keep their places.
    Chain* tail = &copy;
    for (const LevelRecord* r = list.get(); r; r = r->next.get()) {
        Chain dup = make_record(r->mask, r->value, r->attributes, content_of(*r));
        if (!dup) break;
        // make_record gives even empty content a block, so a null content has to be restored by
        // hand.
        if (!r->content) dup->content.reset();
        *tail = std::move(dup);
        tail = &(*tail)->next;
    }
    return copy;
}

int check_expert_mode(const LevelRecord* record) {
    if (!record) return 0;
    const image::Level level{record->mask, record->value};
    if (level == image::kLevelNormal || level == image::kLevelShifted ||
        level == image::kLevelCtrled || level == image::kLevelAlted)
        return 0;
    // Both attribute bits must be set: 0x18 and 0x19 pass, 0x08 alone does not.
    if (level == image::kLevelStandard &&
        (record->attributes & image::kAttrStandardKey) == image::kAttrStandardKey)
        return 0;
    return 1;
}

int alpha_block_complete() {
    const KeyboardModel& model = current_model();
    // With `alpha_keys` 0 the loop does not run and the block counts as complete. Keys in
    // `alpha_untested` may stay unassigned.
    for (int k = 0; k < model.alpha_keys; ++k) {
        const auto& skip = model.alpha_untested;
        if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
        if (!key_assignments[k]) return 0;
    }
    return 1;
}

void swap_keys(int a, int b) {
    if (!valid_key(a) || !valid_key(b) || a == b) return;
    // Only the owning pointers change places, so pointers to the records remain valid.
    std::swap(key_assignments[a], key_assignments[b]);
}

int copy_key(int from, int to) {
    // Invalid key numbers also return 1, so 1 does not prove that anything was copied.
    if (!valid_key(from) || !valid_key(to) || from == to) return 1;
    Chain copy = copy_chain(key_assignments[from]);
    const int complete = count_levels(copy) == count_levels(key_assignments[from]);
    // The old chain of `to` is freed here even when the copy is incomplete; a null source leaves
    // `to` unassigned.
    key_assignments[to] = std::move(copy);
    return complete;
}

}  // namespace core
