// Names and lists of the file requester: splitting and completing a typed name, wildcard
// matching ignoring case, the case of a chosen name, and the list of key-table files, text
// files and directories of one directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/image_layout.h"

namespace editor {

// Most entries a list holds, files and directories together.
inline constexpr int kMaxFileEntries = 100;
// A key-table file is listed when it holds the header up to its block chain (and starts with
// the image magic).
inline constexpr int kMinKeyTableFile = image::kBlockChain;
// Extension given to a typed name that has none, unless the requester was started on a
// pattern for other files.
inline constexpr std::string_view kDefaultExtension = ".ktb";

// A name split into its directory (up to and including the last "/" or "\", each "\" turned
// into "/"), its name and its extension (from the last point on, the point included).
struct FileNameParts {
    std::string directory;
    std::string name;
    std::string extension;
};
FileNameParts split_file_name(std::string_view text);

// True when the text holds "*" or "?".
bool has_wildcards(std::string_view text);

// Completes a typed name: trailing blanks are cut from the text and from its name, a text that
// names an existing directory stands for that directory, a missing name becomes "*" and a
// missing extension `extension` in the case of the name's letters (upper case for a name of
// capitals only). The name keeps its case and characters as typed.
std::string complete_file_name(std::string_view text,
                               std::string_view extension = kDefaultExtension);
// `extension` in the case of the letters of `name`: upper case when they are all capitals.
std::string in_case_of(std::string_view name, std::string_view extension);

// The extension a requester started on `pattern` gives to names typed without one: the
// pattern's own extension when it is a plain one for other files than key tables ("*.txt"
// gives ".txt"), else ".ktb".
std::string default_extension(std::string_view pattern);

// ASCII letters to upper case.
std::string ascii_upper(std::string_view text);

// Wildcard match of a name against a pattern, both split into name and extension at their last
// point: "*" matches any run, "?" one character, letters match in either case; an extension
// pattern of "*" also matches a name without extension.
bool dos_match(std::string_view pattern, std::string_view name);

// The directory above `directory` ("" is the current directory): its last component dropped,
// or "../" added when there is none to drop; the root stays the root.
std::string parent_directory(std::string_view directory);

// True for a directory entry of a list (its name ends in "/").
inline bool is_directory_entry(std::string_view entry) {
    return !entry.empty() && entry.back() == '/';
}

// The list for `directory` ("" = current) and the name pattern (name and extension): "../"
// for the parent first, then the other directories sorted, each with "/" after its name, then
// the regular files that match the pattern and are key-table images (at least 302 bytes
// starting with the magic) or ".txt" files, sorted; at most 100 entries together. Names
// starting with a point are hidden entries and not listed, except "..". A directory that
// cannot be read gives an empty list.
std::vector<std::string> build_file_list(std::string_view directory, std::string_view pattern);

}  // namespace editor
