// Cuts the source into logical lines. A line holds at most kMaxLineChars characters; a line
// with more is marked where it overflows and the rest of its physical line is skipped, so that
// nothing of it (a quote least of all) is read as a line of its own.
#include "compiler/line_reader.h"

#include <algorithm>

namespace ktbc {
namespace {

// The source in text mode (CR LF reads as LF), with the place of the character read last.
struct Source {
    FILE* f;
    SourcePos& next;
    SourcePos at{};

    int get() {
        at = next;
        int c = getc_unlocked(f);
        if (c == '\r') {
            int after = getc_unlocked(f);
            if (after == '\n') {
                c = '\n';
            } else if (after != EOF) {
                ungetc(after, f);
            }
        }
        if (c == '\n') {
            ++next.line;
            next.column = 1;
        } else if (c != EOF) {
            ++next.column;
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
    Source f{file, line.next};
    Writer w{line, f};
    End end = End::kNewline;
    line.comment = {};
    line.comment_text.clear();
    line.overflow = {};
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
                for (c = f.get(); c != '\n' && c != EOF; c = f.get())
                    line.comment_text += static_cast<char>(c);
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

}  // namespace ktbc
