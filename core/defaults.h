// The built-in default images and the New / Add default key assignment commands.
#pragma once

#include <cstdint>
#include <span>

#include "core/models.h"

namespace core {

// One of the built-in images, complete with magic, header and block 1.
std::span<const uint8_t> default_image(DefaultImage which);

// Installs the current model's defaults: flag 0 (New) clears the table and loads the model's
// default keys and settings (the general settings for models without a table of their own);
// flag 1 (Add default key assignment) fills only the unassigned keys, for the models with a
// table of their own. Returns the reader's result (0 when there is nothing to add).
int load_defaults(int flag);

}  // namespace core
