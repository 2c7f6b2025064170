// Checking one source: the compilation with its log, the compiler's messages as diagnostics,
// the duplicate assignments with their first line, the checker's rules, and silencing.
#include "compiler/check_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "compiler/check_log.h"
#include "compiler/driver.h"
#include "compiler/image_writer.h"
#include "compiler/lint_rules.h"
#include "compiler/messages.h"

namespace ktbc::check {
namespace {

constexpr int kReserve = 5;  // bytes the compiler keeps free behind the last record

Diagnostic compiler_message(const LoggedDiagnostic& d) {
    const Rule* r = rule_of_message(d.format, d.text);
    const Severity severity = r ? r->severity : (d.error ? Severity::kError : Severity::kWarning);
    return {r && r->at_word ? d.word : d.field, severity, r, d.text, {}};
}

// The first place of each key and level, for the repeated-assignment warning.
using FirstPlaces = std::map<std::tuple<int, uint8_t, uint8_t>, SourcePos>;

void duplicate(const LoggedRecord& record, FirstPlaces& first, std::vector<Diagnostic>& out) {
    static const Rule* const r = find_rule(rule::kDuplicateLevel);
    const auto [at, inserted] =
        first.try_emplace({record.key, record.level.mask, record.level.value}, record.at);
    if (inserted || !record.replaced) return;
    static const std::string text(msg::kMultipleAssignment,
                                  std::strlen(msg::kMultipleAssignment) - 1);
    out.push_back({record.at,
                   r->severity,
                   r,
                   text + " (first on line " + std::to_string(at->second.line) + ")",
                   {{at->second, "first assignment of this key and level"}}});
}

void too_long(const CheckLog& log, const ImageState& image, std::vector<Diagnostic>& out) {
    std::string text(msg::kImageTooLong);
    text.erase(0, text.find(' ') + 1);  // without "FATAL: "
    text.pop_back();
    const int size = image_size(image);
    const int room = image.capacity - kReserve;
    text += " (" + std::to_string(size) + " bytes, the type takes " + std::to_string(room) + ": " +
            std::to_string(size - room) + " over)";
    const Rule* r = find_rule(rule::kTooLong);
    out.push_back({log.last_type.line != 0 ? log.last_type : SourcePos{1, 1},
                   r->severity,
                   r,
                   std::move(text),
                   {}});
}

// The rule names of the ktbc-disable= comments, by line; unknown names are reported.
using Silenced = std::map<int, std::vector<std::string>>;

// Reads the rule names of the comment `text` (after its '!') at `at`.
void silenced_by(SourcePos at, std::string_view text, Silenced& silenced,
                 std::vector<Diagnostic>& out) {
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
                const Rule* unknown = find_rule(rule::kUnknownRule);
                // Columns count from the '!', which the text follows.
                out.push_back({{at.line, at.column + 1 + static_cast<int>(begin)},
                               unknown->severity,
                               unknown,
                               "'" + name + "' names no rule a comment can silence",
                               {}});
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
    FirstPlaces first;
    // The record that stays for each key and level, at its place in log.records.
    std::map<std::tuple<int, uint8_t, uint8_t>, size_t> kept;
    std::vector<LoggedRecord> records;
    Silenced silenced;
    std::array<std::optional<LoggedHotkey>, 2> last_hotkeys;
    std::array<std::optional<LoggedString>, 2> last_strings;
    std::vector<Diagnostic> found;
    auto emit = [&](std::vector<Diagnostic>& ds) {
        std::erase_if(ds, [&](const Diagnostic& d) { return is_silenced(d, silenced, options); });
        std::stable_sort(ds.begin(), ds.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return std::tie(a.at.line, a.at.column) < std::tie(b.at.line, b.at.column);
        });
        for (const Diagnostic& d : ds) sink(d);
        ds.clear();
    };
    for (bool at_end = false; !at_end;) {
        at_end = compile_next_line(*c, in);
        if (c->line.comment.line != 0)
            silenced_by(c->line.comment, c->line.comment_text, silenced, found);
        for (const LoggedDiagnostic& d : log.diagnostics)
            if (d.text + "\n" != msg::kMultipleAssignment) found.push_back(compiler_message(d));
        log.diagnostics.clear();
        for (LoggedRecord& r : log.records) {
            duplicate(r, first, found);
            const auto [at, added] =
                kept.try_emplace({r.key, r.level.mask, r.level.value}, records.size());
            if (added) {
                records.push_back(std::move(r));
            } else {
                records[at->second] = std::move(r);
            }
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
        emit(found);
    }

    for (const std::optional<LoggedHotkey>& h : last_hotkeys)
        if (h) log.hotkeys.push_back(*h);
    for (const std::optional<LoggedString>& x : last_strings)
        if (x) log.strings.push_back(*x);
    log.records = std::move(records);
    std::vector<uint8_t> image;
    if (!layout_image(c->image, image)) too_long(log, c->image, found);
    run_lint_rules(log, c->image, found);
    emit(found);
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
