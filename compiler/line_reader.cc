// Cuts the source into logical lines. A line holds at most kMaxLineChars characters; a line
// with more is marked where it overflows and the rest of its physical line is skipped, so that
// nothing of it (a quote least of all) is read as a line of its own.
#include "compiler/line_reader.h"

#include <algorithm>

#include "platform/cp437.h"

namespace ktbc {
namespace {

// A UTF-8 character after its first byte `lead`, as a code point; 0 for bytes that form
// none (the byte after them is left unread).
char32_t read_utf8(FILE* f, int lead) {
    const int n = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (n == 0) return 0;
    char32_t cp = static_cast<char32_t>(lead & (0x7F >> n));
    for (int i = 1; i < n; ++i) {
        const int c = getc_unlocked(f);
        if (c == EOF || (c & 0xC0) != 0x80) {
            if (c != EOF) ungetc(c, f);
            return 0;
        }
        cp = cp << 6 | static_cast<char32_t>(c & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    return cp;
}

// The source in text mode (CR LF reads as LF), with the place of the character read last.
// A UTF-8 source gives the code page 437 byte of each character.
struct Source {
    FILE* f;
    SourceLine& line;
    SourcePos& next;
    SourcePos at{};

    // Called for every character: the rare cases are out of line.
    int get() {
        at = next;
        int c = getc_unlocked(f);
        if ((c >= 0x80 && line.utf8) || c == '\r') c = unusual(c);
        if (c == '\n') {
            ++next.line;
            next.column = 1;
        } else if (c != EOF) {
            ++next.column;
        }
        return c;
    }

    // A UTF-8 character as its code page 437 byte; CR LF as LF.
    [[gnu::noinline]] int unusual(int c) {
        if (line.utf8 && c >= 0x80) {
            const char32_t cp = read_utf8(f, c);
            const int byte = cp != 0 ? platform::unicode_to_cp437(cp) : -1;
            if (byte < 0x80) {
                if (line.foreign.line == 0) {
                    line.foreign = at;
                    line.foreign_char = cp;
                }
                c = '?';
            } else {
                c = byte;
            }
        }
        if (c == '\r') {
            int after = getc_unlocked(f);
            if (after == '\n') {
                c = '\n';
            } else if (after != EOF) {
                ungetc(after, f);
            }
        }
        return c;
    }
};

bool is_alnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(int c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Appends characters to the line and tells when the limit is reached.
struct Writer {
    SourceLine& line;
    const Source& source;
    int pos = 0;     // next index in line.text
    int stored = 0;  // characters stored, terminators not counted

    bool full() const { return stored == kMaxLineChars; }
    void put(int c) {
        line.where[pos] = source.at;
        line.text[pos++] = static_cast<char>(c);
        ++stored;
    }
    void terminate() {
        line.where[pos] = source.at;
        line.text[pos++] = '\0';
    }
};

enum class End { kNewline, kEof, kCut };

// Skips the rest of the physical line after an overflow; tells whether the file ended.
End skip_rest(Source& f) {
    int c;
    do c = f.get();
    while (c != '\n' && c != EOF);
    return c == EOF ? End::kEof : End::kNewline;
}

// Reads a quoted string after its opening quote, up to and including the closing quote. An
// open string takes in newlines; end of file inside it stores FF and ends the line.
bool read_quoted(Source& f, Writer& w, End& end) {
    // Takes the next character into the line; false (with `end` set) where the line ends.
    auto take = [&](int& c) {
        c = f.get();
        if (c == EOF) {
            if (!w.full()) w.put(0xFF);
            end = End::kEof;
            return false;
        }
        if (w.full()) {
            end = End::kCut;
            return false;
        }
        w.put(c);
        return true;
    };
    for (int c;;) {
        if (!take(c)) return false;
        if (c == '"') return true;
        if (c == '\\' && !take(c)) return false;
    }
}

}  // namespace

bool read_source_line(FILE* file, SourceLine& line) {
    Source f{file, line, line.next};
    Writer w{line, f};
    End end = End::kNewline;
    line.comment = {};
    line.comment_text.clear();
    line.overflow = {};
    line.foreign = {};
    line.foreign_char = 0;
    int c = f.get();
    while (c == ' ' || c == '\t') c = f.get();

    while (is_alnum(c)) {
        if (w.full()) {
            end = End::kCut;
            break;
        }
        w.put(upper(c));
        c = f.get();
    }
    w.terminate();
    line.operands = w.pos;

    if (end != End::kCut) {
        // c is the first character after the statement word.
        for (;; c = f.get()) {
            if (c == '\n') {
                end = End::kNewline;
                break;
            }
            if (c == EOF) {
                end = End::kEof;
                break;
            }
            if (c == '!') {
                line.comment = f.at;
                // A comment may hold any character.
                const SourcePos foreign = line.foreign;
                for (c = f.get(); c != '\n' && c != EOF; c = f.get())
                    line.comment_text += static_cast<char>(c);
                if (foreign.line == 0) line.foreign = {};
                end = c == EOF ? End::kEof : End::kNewline;
                break;
            }
            if (c == ' ' || c == '\t') continue;
            if (w.full()) {
                end = End::kCut;
                break;
            }
            if (c == '"') {
                w.put(c);
                if (!read_quoted(f, w, end)) break;
                continue;
            }
            w.put(upper(c));
        }
    }
    if (end == End::kCut) {
        line.overflow = f.at;
        end = skip_rest(f);
        f.at = line.overflow;  // the terminator stands where the line overflowed
    }
    w.terminate();
    // Clear what a longer earlier line left behind the terminators, and the spare bytes.
    const int clear_to =
        std::min(static_cast<int>(line.text.size()), std::max(line.used, w.pos + 2));
    line.used = w.pos;
    while (w.pos < clear_to) {
        line.where[w.pos] = f.at;
        line.text[w.pos++] = '\0';
    }
    return end == End::kEof;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Scans `bytes` as UTF-8 and tells whether they hold a character of more than one byte; false
// at bytes that form no character. A character that the end of `bytes` cuts is left for the
// next block: `done` is where it begins (the size of `bytes` when none is cut).
bool scan_utf8(std::string_view bytes, bool& multibyte, size_t& done) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0) return false;
        const size_t have = std::min(n, bytes.size() - i);
        char32_t cp = c & (0x7F >> n);
        for (size_t k = 1; k < have; ++k) {
            const auto d = static_cast<uint8_t>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if (have < n) break;
        const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        multibyte = true;
        i += n;
    }
    done = i;
    return true;
}

}  // namespace

bool looks_like_utf8(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) return true;
    bool multibyte = false;
    size_t done = 0;
    return scan_utf8(bytes, multibyte, done) && done == bytes.size() && multibyte;
}

Encoding settle_encoding(FILE* source, Encoding asked) {
    const long start = std::ftell(source);
    // A pipe cannot be read twice: it is read as code page 437 unless told.
    Encoding e = asked == Encoding::kUtf8 ? Encoding::kUtf8 : Encoding::kCp437;
    if (asked == Encoding::kAuto && start >= 0) {
        // Read once to decide, a block at a time, then from the start again. A character cut
        // by the end of a block is carried to the front of the next.
        std::array<char, 16384 + 4> buffer;
        size_t carried = 0;
        bool first = true, valid = true, multibyte = false, marked = false;
        for (size_t n;
             valid && !marked &&
             (n = std::fread(buffer.data() + carried, 1, buffer.size() - 4, source)) > 0;) {
            const std::string_view bytes(buffer.data(), carried + n);
            if (first) marked = bytes.starts_with(kByteOrderMark);
            first = false;
            size_t done = 0;
            valid = scan_utf8(bytes, multibyte, done);
            carried = bytes.size() - done;
            std::copy(bytes.begin() + static_cast<ptrdiff_t>(done), bytes.end(), buffer.begin());
        }
        if (marked || (valid && carried == 0 && multibyte)) e = Encoding::kUtf8;
        std::clearerr(source);
        if (std::fseek(source, start, SEEK_SET) != 0) return Encoding::kCp437;
    }
    if (e == Encoding::kUtf8) {
        // Past the byte order mark; a first byte that begins none is read again.
        const int c = getc_unlocked(source);
        if (c != 0xEF) {
            if (c != EOF) ungetc(c, source);
        } else if (getc_unlocked(source) != 0xBB || getc_unlocked(source) != 0xBF) {
            std::clearerr(source);
            std::fseek(source, start, SEEK_SET);
        }
    }
    return e;
}

}  // namespace ktbc
