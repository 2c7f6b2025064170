// Building the file requester's list and completing the names typed into it.
#include "editor/files/file_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/image_layout.h"
#include "platform/files.h"

namespace editor {

namespace {

// Takes a typed text apart into directory, name and extension, fills in what is missing, and lists
// one directory under the resulting pattern. split_file_name is the common first step:
// complete_file_name joins its parts again after filling gaps, and default_extension reads the
// extension from it. build_file_list filters entries by name through dos_match, sorts them, and
// only then looks into files for the image magic. The functions share no state. Two splits exist:
// name_and_extension drops the point, while split_file_name keeps it in the extension.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Glob match of `text` against `pattern` ("*" any run, "?" one character), ignoring case.
bool glob(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0;
    // `star` is the last "*" passed and `resume` the text position its run ends at. On a mismatch
    // the run grows by one character and matching restarts behind the star: "*ab" on "aab" fails
    // at the second "a", sets resume to 1 and then matches "ab".
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        // The star is tested before the literal comparison, since a "*" in the text would
        // otherwise use up the pattern's star as an ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Name and extension (without its point) at the last point.
std::pair<std::string_view, std::string_view> name_and_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// The locale's collation of the names (in the C locale, their bytes), exact bytes breaking
// ties, so the order never depends on the directory's.
bool name_before(const std::string& a, const std::string& b) {
    const int c = std::strcoll(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

bool is_text_file(std::string_view name) {
    const auto ext = name_and_extension(name).second;
    return ext.size() == 3 && lower(ext[0]) == 't' && lower(ext[1]) == 'x' && lower(ext[2]) == 't';
}

bool is_key_table_file(const std::string& path, uint64_t size) {
    if (size < kMinKeyTableFile) return false;
    std::vector<uint8_t> head;
    if (platform::read_file(path, head, image::kMagicSize) != 0) return false;
    // The length is compared first because std::equal over an empty head would be true.
    return head.size() == image::kMagicSize &&
           std::equal(head.begin(), head.end(), image::kMagic.begin());
}

}  // namespace

FileNameParts split_file_name(std::string_view text) {
    FileNameParts parts;
    const size_t sep = text.find_last_of("/\\");
    std::string_view rest = text;
    if (sep != std::string_view::npos) {
        parts.directory = text.substr(0, sep + 1);
        std::replace(parts.directory.begin(), parts.directory.end(), '\\', '/');
        rest = text.substr(sep + 1);
    }
    // Without this case the split at the last point would turn ".." into the name "." and the
    // extension ".".
    if (rest == "." || rest == "..") {
        parts.directory += std::string(rest) + "/";
        return parts;
    }
    // The point is sought only behind the last separator, so "/x/my.dir/name" has no extension.
    // For ".txt" the name is empty and the extension is the whole rest.
    const size_t dot = rest.rfind('.');
    parts.name = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
    return parts;
}

bool has_wildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string in_case_of(std::string_view name, std::string_view extension) {
    bool lower_seen = false, upper_seen = false;
    for (char c : name) {
        lower_seen = lower_seen || (c >= 'a' && c <= 'z');
        upper_seen = upper_seen || (c >= 'A' && c <= 'Z');
    }
    std::string out(extension);
    // A name without ASCII letters, such as "2024" or "*", gets the lower-case extension; bytes
    // outside ASCII do not count.
    return upper_seen && !lower_seen ? ascii_upper(out) : [&] {
        for (char& c : out) c = lower(c);
        return out;
    }();
}

std::string complete_file_name(std::string_view text, std::string_view extension) {
    text = trim_right(text);
    std::string whole(text);
    if (!whole.empty() && !has_wildcards(whole) && whole.back() != '/' && whole.back() != '\\' &&
        platform::name_kind(whole) == platform::NameKind::kDirectory) {
        whole += '/';
    }
    FileNameParts parts = split_file_name(whole);
    parts.name = trim_right(parts.name);
    // A lone point counts as an extension, so "demo." stays as typed.
    if (parts.extension.empty()) parts.extension = in_case_of(parts.name, extension);
    if (parts.name.empty()) parts.name = "*";
    return parts.directory + parts.name + parts.extension;
}

std::string default_extension(std::string_view pattern) {
    const std::string extension = split_file_name(trim_right(pattern)).extension;
    // A size below 2 covers both no extension and a lone point.
    if (extension.size() < 2 || has_wildcards(extension) ||
        ascii_upper(extension) == ascii_upper(kDefaultExtension)) {
        return std::string(kDefaultExtension);
    }
    return extension;
}

bool dos_match(std::string_view pattern, std::string_view name) {
    const auto [pattern_name, pattern_ext] = name_and_extension(pattern);
    const auto [name_name, name_ext] = name_and_extension(name);
    // Both halves must match, so "a*" rejects "abc.ktb": its empty extension pattern matches only
    // an empty extension.
    return glob(pattern_name, name_name) && glob(pattern_ext, name_ext);
}

std::string parent_directory(std::string_view directory) {
    if (directory.empty()) return "../";
    if (directory == "/") return "/";
    std::string_view inner = directory;
    if (inner.back() == '/') inner.remove_suffix(1);
    const size_t sep = inner.rfind('/');
    const std::string_view last = sep == std::string_view::npos ? inner : inner.substr(sep + 1);
    // Dropping a ".." would lead down instead of up, so "../" becomes "../../".
    if (last == ".." || last == ".") return std::string(directory) + "../";
    return std::string(sep == std::string_view::npos ? std::string_view{}
                                                     : inner.substr(0, sep + 1));
}

std::vector<std::string> build_file_list(std::string_view directory, std::string_view pattern) {
    std::vector<platform::DirEntry> all;
    platform::list_directory(directory, all);
    std::string path = platform::resolve_dos_name(directory);
    // An empty path stays empty, since a "/" added to it would name the root.
    if (!path.empty() && path.back() != '/') path += '/';

    // These point into `all`, which must not change while they are in use.
    std::vector<const platform::DirEntry*> files, dirs;
    for (const platform::DirEntry& e : all) {
        const bool hidden = e.name.front() == '.' && e.name != "..";
        if (hidden) continue;
        if (e.regular && dos_match(pattern, e.name)) files.push_back(&e);
        if (e.directory) dirs.push_back(&e);
    }
    const auto by_name = [](const platform::DirEntry* a, const platform::DirEntry* b) {
        return name_before(a->name, b->name);
    };
    std::sort(files.begin(), files.end(), by_name);
    // The partition that follows is stable, so the remaining directories keep this order.
    std::sort(dirs.begin(), dirs.end(), by_name);

    // ".." first, then the directories, then the files.
    std::stable_partition(dirs.begin(), dirs.end(),
                          [](const platform::DirEntry* e) { return e->name == ".."; });
    std::vector<std::string> list;
    for (const platform::DirEntry* e : dirs) {
        if (static_cast<int>(list.size()) == kMaxFileEntries) return list;
        list.push_back(e->name + "/");
    }
    for (const platform::DirEntry* e : files) {
        if (static_cast<int>(list.size()) == kMaxFileEntries) break;
        // Files are opened only here, after matching and sorting, and no more once the list is
        // full. Rejected files take up no place in it.
        if (is_text_file(e->name) || is_key_table_file(path + e->name, e->size)) {
            list.push_back(e->name);
        }
    }
    return list;
}

}  // namespace editor
