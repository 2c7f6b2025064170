// The editor's in-memory key table: level records, the per-key chains, the list toolkit that
// keeps them ordered, and the table-wide operations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "core/image_layout.h"

namespace core {

struct LevelRecord;
// A chain of level records; it owns its first record, every record owns the next one.
using Chain = std::unique_ptr<LevelRecord>;

// One level of a key.
struct LevelRecord {
    Chain next;        // next record of the same key
    uint8_t mask = 0;  // level mask bits
    uint8_t value = 0;
    uint8_t attributes = 0;
    std::unique_ptr<uint8_t[]> content;  // zero-terminated; null when the level has no content
    uint8_t reserved = 0;

    LevelRecord() = default;
    LevelRecord(const LevelRecord&) = delete;
    LevelRecord& operator=(const LevelRecord&) = delete;
    // Frees the rest of the chain iteratively, so that long chains do not recurse.
    ~LevelRecord();
};

// The key table: one chain head per key number; a null head is an unassigned key.
using KeyTable = std::array<Chain, image::kKeyCount>;
extern KeyTable key_assignments;

// Content bytes of a record without the zero byte (empty when it has none).
std::span<const uint8_t> content_of(const LevelRecord& record);
// A new record with a copy of `content` (cut after 240 bytes and at a zero byte); null when
// memory runs out. An empty content still gets a block holding the zero byte.
Chain make_record(uint8_t mask, uint8_t value, uint8_t attributes,
                  std::span<const uint8_t> content);

// --- List toolkit. A node's key is its (mask, value) pair, compared mask first, unsigned.

// Sets the list empty (frees what it held).
void clear_chain(Chain& list);
// Makes `node` the first element; returns it.
LevelRecord* chain_add_head(Chain& list, Chain node);
// Makes `node` the last element; returns it.
LevelRecord* chain_add_tail(Chain& list, Chain node);
// Inserts `node` behind `after`; a null `after` (or an empty list) acts as chain_add_head. Returns
// it.
LevelRecord* chain_insert(Chain& list, Chain node, LevelRecord* after);
// Inserts in front of the first node whose key is not greater than the node's, keeping the
// list in descending order. Returns the node.
LevelRecord* chain_enqueue(Chain& list, Chain node);
// Unlinks and returns the first node; null when empty.
Chain chain_remove_head(Chain& list);
// Unlinks and returns the last node; null when empty.
Chain chain_remove_tail(Chain& list);
// Unlinks and returns `node`; null when the list is empty or does not hold it.
Chain chain_remove(Chain& list, LevelRecord* node);
// First node with that mask and value, or null.
LevelRecord* chain_find(const Chain& list, uint8_t mask, uint8_t value);

// --- Counting and indexing in one chain.

// Number of records in the chain.
int count_levels(const Chain& list);
// Record at 0-based position n in chain order, or null.
LevelRecord* level_at(const Chain& list, int n);
// Position of the record with that (mask, value); 0 when there is none.
int level_index(const Chain& list, uint8_t mask, uint8_t value);

// --- Table operations.

// Frees every record of all keys; every key becomes unassigned.
void clear_table();
// Sets the protection attribute in every record; returns 1 when any record exists, else 0.
int protect_all_keys();
// Clears the protection attribute in every record; returns 1 when any record exists, else 0.
int unprotect_all_keys();
// A copy of the chain with all contents, in the same order; null for a null chain. When memory
// runs out the copy ends early but stays a well-formed chain.
Chain copy_chain(const Chain& list);
// 1 when the record cannot be shown in the non-expert key dialog: its level is none of
// NORMAL, SHIFT, CTRL, ALT and it is not a Standard-key record with attributes 0x08 and 0x10.
int check_expert_mode(const LevelRecord* record);
// 1 when every key of the current model's alphanumeric block is assigned (always 1 for models
// without such a block), else 0.
int alpha_block_complete();
// Exchanges the chains of two keys.
void swap_keys(int a, int b);
// Replaces the chain of key `to` by a copy of key `from`'s chain. Returns 0 when memory ran out
// and the copy is incomplete, else 1. A key copied onto itself is left unchanged.
int copy_key(int from, int to);

}  // namespace core
