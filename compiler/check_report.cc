// Text, JSON and SARIF forms of the diagnostics. Messages quote source text, which is code
// page 437; JSON and SARIF carry it as UTF-8.
#include "compiler/check_report.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "ktb_version.h"
#include "platform/cp437.h"

namespace ktbc::check {
namespace {

// Turns diagnostics into text lines, JSON lines or one SARIF log. Text and JSON are written as
// each diagnostic comes, and begin and end do nothing for them. A SARIF log is a single JSON value
// spread over the calls: begin opens it and lists the rules, diagnostic adds results with commas
// between them, and end closes it. Notices about left-out diagnostics and unreadable files do not
// fit among the results, so they are collected in notifications_ and written by end. Quoted
// strings from outside go through json_string, which does the escaping and the change to UTF-8.
const char* severity_word(Severity s) {
    switch (s) {
        case Severity::kError:
            return "error";
        case Severity::kWarning:
            return "warning";
        case Severity::kNote:
            break;
    }
    return "note";
}

// A diagnostic without a rule, such as the one left_out makes, goes under the program's name.
std::string_view rule_name(const Diagnostic& d) {
    return d.rule ? d.rule->name : std::string_view("ktbc");
}

// The lead byte gives the length, and the bytes after it must have the form 10xxxxxx. C3 A9 passes
// as one character of two bytes. A lone E9 announces three bytes and fails at the length test,
// which comes first so that s[i + k] stays inside the text.
bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A JSON string: code page 437 bytes as their characters, a file name as it is when it is
// UTF-8 already.
std::string json_string(std::string_view s, bool cp437) {
    // Messages are converted byte by byte even if they happen to look like UTF-8. A file name that
    // is not UTF-8 is read as code page 437 too, so the output is UTF-8 either way: byte 81
    // becomes U+00FC.
    const bool raw = !cp437 && valid_utf8(s);
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c < 0x80 || raw) {
            out += ch;
        } else {
            platform::append_utf8(out, platform::cp437_to_unicode(c));
        }
    }
    return out + "\"";
}

// A URI reference for a file name: a relative path stays relative.
std::string uri_of(std::string_view file) {
    std::string out;
    if (!file.empty() && file[0] == '/') out = "file://";
    for (const char ch : file) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("-._~/").find(ch) != std::string_view::npos) {
            out += ch;
        } else if (ch == '\\') {
            out += '/';
        } else {
            // Exactly the percent sign, two hexadecimal digits and the final zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Only the message is passed as code page 437. `s` is printed as given, so the caller applies
// --werror first.
void json_line(FILE* f, const std::string& file, SourcePos at, Severity s, std::string_view rule,
               std::string_view message) {
    std::fprintf(f,
                 "{\"file\":%s,\"line\":%d,\"column\":%d,\"severity\":\"%s\",\"rule\":%s,"
                 "\"message\":%s}\n",
                 json_string(file, false).c_str(), at.line, at.column, severity_word(s),
                 json_string(rule, false).c_str(), json_string(message, true).c_str());
}

// The decimal digits of `n` in `buffer`.
std::string_view digits_of(int n, std::array<char, 12>& buffer) {
    // Twelve characters hold any 32-bit int with its sign, so the conversion cannot fail and `ec`
    // is not looked at. The result points into `buffer`, which must outlive it.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    return {buffer.data(), static_cast<size_t>(end - buffer.data())};
}

// Appends the pieces to `line` with one growth of it.
template <typename... Pieces>
void append_pieces(std::string& line, const Pieces&... pieces) {
    // The sizes are added up before anything is copied. A line of 10 characters with pieces of 3
    // and 4 grows to 17 and is filled from offset 10. No piece may point into `line`, since the
    // resize can move its characters.
    const size_t start = line.size();
    line.resize(start + (std::string_view(pieces).size() + ...));
    char* p = line.data() + start;
    const auto put = [&p](std::string_view piece) {
        std::memcpy(p, piece.data(), piece.size());
        p += piece.size();
    };
    (put(pieces), ...);
}

// "FILE:LINE:COLUMN: severity: message [rule]" behind `line`, put together without printf: the
// checker writes one for every diagnostic. `message` is in the locale's characters already.
void append_text_line(std::string& line, const std::string& file, SourcePos at,
                      std::string_view severity, std::string_view message, std::string_view rule) {
    // Two buffers, because both number views are in use during the same call.
    std::array<char, 12> line_digits, column_digits;
    append_pieces(line, file, ":", digits_of(at.line, line_digits), ":",
                  digits_of(at.column, column_digits), ": ", severity, ": ", message, " [", rule,
                  "]\n");
}

// The result must begin with its opening brace and a first member: diagnostic inserts more members
// right behind that brace.
std::string sarif_location(const std::string& file, SourcePos at) {
    return "{\"physicalLocation\":{\"artifactLocation\":{\"uri\":" +
           json_string(uri_of(file), false) +
           "},\"region\":{\"startLine\":" + std::to_string(at.line) +
           ",\"startColumn\":" + std::to_string(at.column) + "}}}";
}

}  // namespace

// run_check uses this for the exit code and Report for the printed word, so the two agree under
// --werror. Notes stay notes.
Severity shown_severity(Severity s, bool werror) {
    return werror && s == Severity::kWarning ? Severity::kError : s;
}

void Report::diagnostic(const std::string& file, const Diagnostic& d) {
    const std::string_view rule = rule_name(d);
    const Severity severity = shown_severity(d.severity, werror_);
    switch (format_) {
        case Format::kText:
            // A diagnostic and its notes, written at once from buffers that are kept. Messages
            // quote source text, code page 437: UTF-8 in a UTF-8 locale.
            line_.clear();
            // clear normally keeps the capacity, so later diagnostics seldom need a new
            // allocation.
            message_.clear();
            platform::append_for_people(message_, d.message);
            append_text_line(line_, file, d.at, severity_word(severity), message_, rule);
            for (const Note& n : d.notes) {
                message_.clear();
                platform::append_for_people(message_, n.message);
                append_text_line(line_, file, n.at, "note", message_, rule);
            }
            // Skips the stream's lock, so no other thread may use the stream at the same time.
            fwrite_unlocked(line_.data(), 1, line_.size(), f_);
            return;
        case Format::kJson:
            json_line(f_, file, d.at, severity, rule, d.message);
            // Each note is an object of its own under the rule of its diagnostic; only the order
            // ties them together.
            for (const Note& n : d.notes)
                json_line(f_, file, n.at, Severity::kNote, rule, n.message);
            return;
        case Format::kSarif:
            break;
    }
    std::string related;
    for (size_t i = 0; i < d.notes.size(); ++i) {
        std::string loc = sarif_location(file, d.notes[i].at);
        // Position 1 is just behind the brace, which gives
        // {"id":0,"message":{...},"physicalLocation":...}. The comma at the end of the inserted
        // part is needed because a member follows.
        loc.insert(1, "\"id\":" + std::to_string(i) +
                          ",\"message\":{\"text\":" + json_string(d.notes[i].message, true) + "},");
        related += (i ? "," : "") + loc;
    }
    std::string entry = "{\"ruleId\":" + json_string(rule, false);
    // The index is the distance from the start of the table, so d.rule must point into rules() and
    // not at a copy. begin lists the rules in the same order, which makes the index fit the log.
    if (d.rule != nullptr) entry += ",\"ruleIndex\":" + std::to_string(d.rule - rules().data());
    entry += std::string(",\"level\":\"") + severity_word(severity) +
             "\",\"message\":{\"text\":" + json_string(d.message, true) + "},\"locations\":[" +
             sarif_location(file, d.at) + "]";
    if (!related.empty()) entry += ",\"relatedLocations\":[" + related + "]";
    entry += "}";
    std::fprintf(f_, "%s%s", first_result_ ? "" : ",", entry.c_str());
    first_result_ = false;
}

void Report::left_out(const std::string& file, SourcePos from, long count, long limit) {
    const std::string message = std::to_string(count) + " more diagnostic" +
                                (count == 1 ? "" : "s") + " from here on not shown " +
                                "(--max-diagnostics=" + std::to_string(limit) + ")";
    // The file name is put into the text here because it leads the message, and it is passed as a
    // name, not as code page 437, so that UTF-8 in it survives.
    if (format_ == Format::kSarif) {
        notifications_.push_back("{\"level\":\"note\",\"message\":{\"text\":" +
                                 json_string(file + ": " + message, false) + "},\"locations\":[" +
                                 sarif_location(file, from) + "]}");
        return;
    }
    // The null rule makes a text line end in "[ktbc]", as in "a:40:1: note: 3 more diagnostics
    // from here on not shown (--max-diagnostics=2) [ktbc]".
    diagnostic(file, {from, Severity::kNote, nullptr, message, {}});
}

// Only keeps the failure for end. In text and JSON nothing appears from here, so the caller must
// print its own message.
void Report::unreadable(const std::string& message) {
    failed_ = true;
    notifications_.push_back(
        "{\"level\":\"error\",\"message\":{\"text\":" + json_string(message, false) + "}}");
}

void Report::begin() {
    if (format_ != Format::kSarif) return;
    std::fputs(
        "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":"
        "\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{\"name\":\"ktbc\",\"version\":\"" KTB_VERSION
        "\",\"rules\":[",
        f_);
    const std::span<const Rule> all = rules();
    for (size_t i = 0; i < all.size(); ++i) {
        std::fprintf(f_,
                     "%s{\"id\":%s,\"shortDescription\":{\"text\":%s},"
                     "\"defaultConfiguration\":{\"level\":\"%s\"}}",
                     i ? "," : "", json_string(all[i].name, false).c_str(),
                     json_string(all[i].explanation, false).c_str(),
                     severity_word(all[i].severity));
    }
    // Closes the rule list, the driver and the tool, then leaves the result list open for
    // diagnostic to fill.
    std::fputs("]}},\"columnKind\":\"unicodeCodePoints\",\"results\":[", f_);
}

void Report::end() {
    if (format_ != Format::kSarif) return;
    // Errors found in a source do not make the run a failed one; only unreadable does.
    std::fprintf(f_, "],\"invocations\":[{\"executionSuccessful\":%s", failed_ ? "false" : "true");
    if (!notifications_.empty()) {
        std::fputs(",\"toolExecutionNotifications\":[", f_);
        for (size_t i = 0; i < notifications_.size(); ++i)
            std::fprintf(f_, "%s%s", i ? "," : "", notifications_[i].c_str());
        std::fputs("]", f_);
    }
    // Closes the invocation and its list, the run and its list, and the log, in that order.
    std::fputs("}]}]}\n", f_);
}

}  // namespace ktbc::check
