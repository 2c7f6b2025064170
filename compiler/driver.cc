// Drives one compilation from the command line to the image file.
#include "compiler/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "compiler/check_log.h"
#include "compiler/image_writer.h"
#include "compiler/key_line.h"
#include "compiler/key_position.h"
#include "compiler/messages.h"
#include "compiler/statements.h"
#include "core/image_layout.h"
#include "keytext/vocabulary.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace ktbc {
namespace {

// Three-character words ending in 'H', 'T' or a digit name keys; HK0 and HK1 are the hot-key
// statements.
bool is_key_line(std::string_view word) {
    // HK0 and HK1 end in a digit too, so they are turned away here to reach the statement search
    // in compile_line. Another word of this shape counts as a key line even if it names no key,
    // and then ends in the unknown-keycode error.
    if (word.size() != 3 || word == "HK0" || word == "HK1") return false;
    const char third = word[2];
    return third == 'H' || third == 'T' || (third >= '0' && third <= '9');
}

// Opens the source by its DOS name; directories do not count as sources. Null with errno set
// on failure.
std::unique_ptr<FILE, int (*)(FILE*)> open_source(const std::string& name) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(platform::fopen_dos(name, "rb"), std::fclose);
    struct stat st;
    if (f && ::fstat(::fileno(f.get()), &st) != 0) {
        // Closing the file may change errno, and run_ktbc picks its message by errno, so the fstat
        // reason is kept across the reset.
        const int why = errno;
        f.reset();
        errno = why;
    } else if (f && S_ISDIR(st.st_mode)) {
        f.reset();
        errno = EISDIR;
    }
    return f;
}

}  // namespace

bool is_image(FILE* f) {
    struct stat st;
    // Pipes and devices are turned away before reading, because rewind could not give their bytes
    // back for the compilation.
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char head[8] = {};
    const size_t n = std::fread(head, 1, image::kMagic.size(), f);
    std::rewind(f);
    return n == image::kMagic.size() && std::string_view(head, n) == image::kMagic;
}

std::string source_name(std::string_view arg) {
    std::string name(arg);
    const size_t dot = name.rfind('.');
    const size_t separator = name.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "a.b/us" has its dot at 1 and its
    // separator at 3 and becomes "a.b/us.kts", while "us.txt" and "us." stay as they are.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        name += ".kts";
    return name;
}

std::string output_name(const std::string& source) {
    // Relies on source_name having left a dot in the last path part, or the cut would fall in a
    // directory name. Only the last dot counts: "us.old.kts" gives "us.old.ktb".
    return source.substr(0, source.rfind('.')) + ".ktb";
}

void compile_line(Compiler& c) {
    const std::string_view word = c.line.word();
    if (word.empty()) return;
    if (is_key_line(word)) {
        const int key = key_slot(word, c.image.type);
        if (key < 0) {
            report_error(c, msg::kUnknownKeycode, c.line.word());
            return;
        }
        compile_key_line(c, key);
        return;
    }
    for (const kw::StatementEntry& entry : kw::kStatements) {
        // The keyword may stand anywhere in the word and the first matching table entry wins, so
        // the order of kStatements decides when a word contains several keywords.
        if (word.find(entry.keyword) == std::string_view::npos) continue;
        // One ':' right at the scan position is skipped; kKey gets the position with its ':' still
        // there.
        if (*c.scan == ':' && entry.statement != kw::Statement::kKey) ++c.scan;
        run_statement(c, entry.statement, word);
        return;
    }
    report_error(c, msg::kUnknownCommand, c.line.word());
}

bool compile_next_line(Compiler& c, FILE* source) {
    // The end flag is kept and returned on every path below, since the last line can arrive
    // together with the end of the file and must still be compiled or reported.
    const bool at_end = read_source_line(source, c.line);
    c.scan = c.line.operand_text();
    c.field = c.scan;
    ++c.line_number;
    if (c.line.overflow.line != 0) {
        // Reported at the overflow: the line's final terminator stands there.
        c.field = c.line.text.data() + c.line.used - 1;
        report_error(c, msg::kLineTooLong, kMaxLineChars, c.line.overflow.column);
        return at_end;
    }
    if (c.line.foreign.line != 0) {
        c.field = c.line.text.data();
        // Turns the recorded place back into a pointer by comparing the place of each character.
        // If none matches, the field stays at the line start; if several share the place, the last
        // one is used.
        for (const char* p = c.line.text.data(); p < c.line.text.data() + c.line.used; ++p)
            if (c.line.place(p) == c.line.foreign) c.field = const_cast<char*>(p);
        if (c.line.foreign_char != 0)
            report_error(c, msg::kForeignCharacter, static_cast<unsigned>(c.line.foreign_char),
                         c.line.foreign.column);
        else
            report_error(c, msg::kNotUtf8, c.line.foreign.column);
        return at_end;
    }
    compile_line(c);
    return at_end;
}

void start_source(Compiler& c, FILE* source) {
    c.line.utf8 = settle_encoding(source, c.encoding) == Encoding::kUtf8;
}

void compile_source(Compiler& c, FILE* source) {
    start_source(c, source);
    while (!compile_next_line(c, source)) {
    }
}

int run_ktbc(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert,
             bool strict, Encoding encoding) {
    std::fputs(msg::kBanner, out);
    if (argc != 2) {
        std::fputs(msg::kUsage, err);
        return 1;
    }
    const std::string name = source_name(argv[1]);
    auto c = std::make_unique<Compiler>();
    c->out = out;
    c->convert = convert;
    c->encoding = encoding;
    c->utf8_messages = platform::locale_is_utf8();
    reset_compiler(*c);

    std::unique_ptr<FILE, int (*)(FILE*)> source = open_source(name);
    if (!source) {
        // A source that is there but cannot be read: the system's reason after the message.
        if (errno == ENOENT)
            std::fprintf(err, msg::kSourceNotFound, name.c_str());
        else
            std::fprintf(err, msg::kSourceUnreadable, name.c_str(), std::strerror(errno));
        return 1;
    }
    // An image given by mistake is no source, and the image must not replace its own source.
    const std::string target = output_name(name);
    if (is_image(source.get())) {
        std::fprintf(err, msg::kSourceIsImage, name.c_str());
        return 1;
    }
    // Catches what is_image lets through: a text source named "us.ktb" has itself as its target,
    // and two different names may lead to one file.
    if (platform::same_file(target, name)) {
        std::fprintf(err, msg::kOutputIsSource, target.c_str());
        return 1;
    }
    compile_source(*c, source.get());
    source.reset();
    if (c->errors != 0) std::fprintf(out, msg::kErrorTotal, c->errors);
    // Without strict the errors are only counted and the image is still written, with exit code 0
    // if the write succeeds.
    if (strict && c->errors != 0) {
        std::fputs(msg::kNotWritten, out);
        return 1;
    }

    int error = 0;
    switch (write_image_file(c->image, target, name, error)) {
        case WriteResult::kTooLong:
            std::fputs(msg::kImageTooLong, out);
            return 1;
        case WriteResult::kCantOpen:
            std::fprintf(out, msg::kCantOpenOutput, target.c_str());
            std::fprintf(out, msg::kSystemReason, platform::error_text(error).c_str());
            return 1;
        case WriteResult::kOk:
            break;
    }
    std::fputs(msg::kOk, out);
    return 0;
}

}  // namespace ktbc
