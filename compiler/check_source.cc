// Checking one source: the compilation with its log, the compiler's messages as diagnostics,
// the duplicate assignments with their first line, the checker's rules, and silencing.
#include "compiler/check_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>

#include "compiler/check_log.h"
#include "compiler/driver.h"
#include "compiler/image_writer.h"
#include "compiler/lint_rules.h"
#include "compiler/messages.h"

namespace ktbc::check {
namespace {

constexpr int kReserve = 5;  // bytes the compiler keeps free behind the last record

void compiler_message(const LoggedDiagnostic& d, DiagnosticList& out) {
    const Rule* r = rule_of_message(d.format, d.text);
    const Severity severity = r ? r->severity : (d.error ? Severity::kError : Severity::kWarning);
    out.add(r && r->at_word ? d.word : d.field, severity, r).message.assign(d.text);
}

// A key and level: the key number, the level mask and the level value.
uint32_t level_key(const LoggedRecord& r) {
    return static_cast<uint32_t>(r.key) << 16 | r.level.mask << 8 | r.level.value;
}

// Of each key and level: the place of its first record, and the record that stays (its index
// in the list of those that stay).
struct Assigned {
    SourcePos first;
    size_t kept = 0;
};

// The warning for a record that replaced one with the same key and level.
void duplicate(const LoggedRecord& record, SourcePos first, DiagnosticList& out) {
    static const Rule* const r = find_rule(rule::kDuplicateLevel);
    static const std::string_view text(msg::kMultipleAssignment,
                                       std::strlen(msg::kMultipleAssignment) - 1);
    Diagnostic& d = out.add(record.at, r);
    d.message.append(text).append(" (first on line ");
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, first.line);
    d.message.append(digits, end).append(")");
    d.notes.push_back({first, "first assignment of this key and level"});
}

void too_long(const CheckLog& log, const ImageState& image, DiagnosticList& out) {
    std::string text(msg::kImageTooLong);
    text.erase(0, text.find(' ') + 1);  // without "FATAL: "
    text.pop_back();
    const int size = image_size(image);
    const int room = image.capacity - kReserve;
    text += " (" + std::to_string(size) + " bytes, the type takes " + std::to_string(room) + ": " +
            std::to_string(size - room) + " over)";
    out.add(log.last_type.line != 0 ? log.last_type : SourcePos{1, 1}, find_rule(rule::kTooLong))
        .message = std::move(text);
}

// The rule names of the ktbc-disable= comments, by line; unknown names are reported.
using Silenced = std::map<int, std::vector<std::string>>;

// Reads the rule names of the comment `text` (after its '!') at `at`.
void silenced_by(SourcePos at, std::string_view text, Silenced& silenced, DiagnosticList& out) {
    for (size_t m = text.find(kDisableMarker); m != std::string_view::npos;
         m = text.find(kDisableMarker, m + 1)) {
        size_t p = m + kDisableMarker.size();
        for (;;) {
            const size_t begin = p;
            while (p < text.size() && ((text[p] >= 'a' && text[p] <= 'z') ||
                                       (text[p] >= '0' && text[p] <= '9') || text[p] == '-'))
                ++p;
            const std::string name(text.substr(begin, p - begin));
            const Rule* r = find_rule(name);
            if (r != nullptr && r->silenceable) {
                silenced[at.line].push_back(name);
            } else {
                // Columns count from the '!', which the text follows.
                out.add({at.line, at.column + 1 + static_cast<int>(begin)},
                        find_rule(rule::kUnknownRule))
                    .message = "'" + name + "' names no rule a comment can silence";
            }
            if (p >= text.size() || text[p] != ',') break;
            ++p;
            while (p < text.size() && text[p] == ' ') ++p;
        }
    }
}

bool is_silenced(const Diagnostic& d, const Silenced& lines, const CheckOptions& options) {
    if (d.rule == nullptr || !d.rule->silenceable) return false;
    if (options.disabled.contains(d.rule->name)) return true;
    const auto it = lines.find(d.at.line);
    return it != lines.end() &&
           std::find(it->second.begin(), it->second.end(), d.rule->name) != it->second.end();
}

}  // namespace

void check_stream(FILE* in, const Converter& convert, const CheckOptions& options,
                  const DiagnosticSink& sink) {
    auto c = std::make_unique<Compiler>();
    CheckLog log;
    c->out = nullptr;
    c->convert = convert;
    c->encoding = options.encoding;
    reset_compiler(*c);
    c->log = &log;
    start_source(*c, in);
    std::map<uint32_t, Assigned> assigned;
    std::vector<LoggedRecord> records;  // the record that stays for each key and level
    Silenced silenced;
    std::array<std::optional<LoggedHotkey>, 2> last_hotkeys;
    std::array<std::optional<LoggedString>, 2> last_strings;
    DiagnosticList found;
    const auto by_place = [](const Diagnostic& a, const Diagnostic& b) {
        return std::tie(a.at.line, a.at.column) < std::tie(b.at.line, b.at.column);
    };
    auto emit = [&] {
        const std::span<Diagnostic> ds = found.items();
        // A line's diagnostics mostly come in the order of their places already.
        if (!std::is_sorted(ds.begin(), ds.end(), by_place))
            std::stable_sort(ds.begin(), ds.end(), by_place);
        for (const Diagnostic& d : ds)
            if (!is_silenced(d, silenced, options)) sink(d);
        found.clear();
    };
    for (bool at_end = false; !at_end;) {
        at_end = compile_next_line(*c, in);
        if (c->line.comment.line != 0)
            silenced_by(c->line.comment, c->line.comment_text, silenced, found);
        for (const LoggedDiagnostic& d : log.diagnostics.items()) compiler_message(d, found);
        log.diagnostics.clear();
        for (LoggedRecord& r : log.records) {
            const auto [at, added] =
                assigned.try_emplace(level_key(r), Assigned{r.at, records.size()});
            if (added) {
                records.push_back(std::move(r));
                continue;
            }
            if (r.replaced) duplicate(r, at->second.first, found);
            records[at->second.kept] = std::move(r);
        }
        log.records.clear();
        for (const LoggedHotkey& h : log.hotkeys) {
            hotkey_rules(h, found);
            last_hotkeys[h.index] = h;
        }
        log.hotkeys.clear();
        // Of the strings only the last of each kind counts.
        for (const LoggedString& x : log.strings) last_strings[x.kind] = x;
        log.strings.clear();
        emit();
    }

    for (const std::optional<LoggedHotkey>& h : last_hotkeys)
        if (h) log.hotkeys.push_back(*h);
    for (const std::optional<LoggedString>& x : last_strings)
        if (x) log.strings.push_back(*x);
    // The contents of the records that stay are those of the image.
    for (LoggedRecord& r : records) {
        const KeyList& list = c->image.keys[r.key];
        const auto it = list.find(level_order(r.level.mask, r.level.value));
        if (it != list.end()) r.content = it->second.content;
    }
    log.records = std::move(records);
    std::vector<uint8_t> image;
    if (!layout_image(c->image, image)) too_long(log, c->image, found);
    run_lint_rules(log, c->image, found);
    emit();
}

std::vector<Diagnostic> check_source(std::string_view source, const Converter& convert,
                                     const CheckOptions& options) {
    std::vector<Diagnostic> found;
    // fmemopen refuses an empty buffer; an empty source reads like a lone newline.
    std::string copy = source.empty() ? std::string("\n") : std::string(source);
    std::unique_ptr<FILE, int (*)(FILE*)> in(::fmemopen(copy.data(), copy.size(), "r"),
                                             std::fclose);
    if (!in) return found;
    check_stream(in.get(), convert, options, [&](const Diagnostic& d) { found.push_back(d); });
    std::stable_sort(found.begin(), found.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::tie(a.at.line, a.at.column) < std::tie(b.at.line, b.at.column);
    });
    return found;
}

}  // namespace ktbc::check
