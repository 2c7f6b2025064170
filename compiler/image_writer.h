// Lays the compiled image out (header, extension blocks, then the level records of every key)
// and writes it to the output file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/image_state.h"

namespace ktbc {

// Whether a key with this single record gets a short pointer entry; sets `entry` to it. Only
// contents the entry gives back whole qualify: c, c with its break, E0 c, E0 c E0 with the break
// (c below 80h); an empty content gives the unassigned entry 0000.
bool short_entry(const LevelRecord& record, uint16_t& entry);

// Lays out `s` into `out`. Returns false when a record does not fit the type's capacity.
bool layout_image(const ImageState& s, std::vector<uint8_t>& out);

// The size the laid-out image has, whether it fits the type's capacity or not.
int image_size(const ImageState& s);

enum class WriteResult { kOk, kTooLong, kCantOpen };

// Lays out `s` and writes it to `path`, replacing an existing file only when writing
// succeeded; `path` being the file `source` is refused. Nothing is written when the image does
// not fit. After kCantOpen `error` holds the failure (platform::error_text tells it).
WriteResult write_image_file(const ImageState& s, const std::string& path,
                             const std::string& source, int& error);

}  // namespace ktbc
