// The key table and every setting a key-table image carries, packed into bytes: a value that is
// kept, compared and put back exactly, and never larger than the image of the same table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/image_layout.h"

namespace core {

using TableState = std::vector<uint8_t>;

// The current key table (`key_assignments`) and its settings: language, lock mode, interface and
// serial format, sound, hot keys, model, device mode, slow output, typematic byte and the four
// block strings. Editor preferences (expert and input mode, the Defaults menu) and `modified`
// are not part of it.
TableState save_table_state();

// Puts a state made by save_table_state back into the table and the settings. Returns false,
// changing nothing, when `state` is not such a state.
bool restore_table_state(std::span<const uint8_t> state);

// The bytes of each key inside a state: equal bytes mean equal chains. All empty when `state`
// is not a state.
std::array<std::span<const uint8_t>, image::kKeyCount> key_parts(std::span<const uint8_t> state);

}  // namespace core
