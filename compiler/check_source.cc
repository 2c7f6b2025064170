// Checking one source: the compilation with its log, the compiler's messages as diagnostics,
// the duplicate assignments with their first line, the checker's rules, and silencing.
#include "compiler/check_source.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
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

void duplicates(const CheckLog& log, std::vector<Diagnostic>& out) {
    std::map<std::tuple<int, uint8_t, uint8_t>, SourcePos> first;
    const Rule* r = find_rule(rule::kDuplicateLevel);
    std::string text(msg::kMultipleAssignment);
    text.pop_back();
    for (const LoggedRecord& record : log.records) {
        const auto [at, inserted] =
            first.try_emplace({record.key, record.level.mask, record.level.value}, record.at);
        if (inserted || !record.replaced) continue;
        out.push_back({record.at,
                       r->severity,
                       r,
                       text + " (first on line " + std::to_string(at->second.line) + ")",
                       {{at->second, "first assignment of this key and level"}}});
    }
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

Silenced silenced_lines(std::string_view source, const CheckLog& log,
                        std::vector<Diagnostic>& out) {
    Silenced silenced;
    if (source.find(kDisableMarker) == std::string_view::npos) return silenced;
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i] == '\n') starts.push_back(i + 1);
    for (const SourcePos& at : log.comments) {
        if (at.line < 1 || at.line > static_cast<int>(starts.size()) || at.column < 1) continue;
        const size_t offset = starts[at.line - 1] + at.column - 1;
        if (offset >= source.size()) continue;
        std::string_view text = source.substr(offset);
        text = text.substr(0, text.find('\n'));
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
                    out.push_back({{at.line, at.column + static_cast<int>(begin)},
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
    return silenced;
}

bool is_silenced(const Diagnostic& d, const Silenced& lines, const CheckOptions& options) {
    if (d.rule == nullptr || !d.rule->silenceable) return false;
    if (options.disabled.contains(d.rule->name)) return true;
    const auto it = lines.find(d.at.line);
    return it != lines.end() &&
           std::find(it->second.begin(), it->second.end(), d.rule->name) != it->second.end();
}

}  // namespace

std::vector<Diagnostic> check_source(std::string_view source, const Converter& convert,
                                     const CheckOptions& options) {
    std::vector<Diagnostic> found;
    std::unique_ptr<FILE, int (*)(FILE*)> sink(std::fopen("/dev/null", "w"), std::fclose);
    if (!sink) return found;
    auto c = std::make_unique<Compiler>();
    CheckLog log;
    c->out = sink.get();
    c->convert = convert;
    reset_compiler(*c);
    c->log = &log;
    // fmemopen refuses an empty buffer; an empty source reads like a lone newline.
    std::string copy = source.empty() ? std::string("\n") : std::string(source);
    if (FILE* in = ::fmemopen(copy.data(), copy.size(), "r")) {
        compile_source(*c, in);
        std::fclose(in);
    }

    for (const LoggedDiagnostic& d : log.diagnostics)
        if (d.text + "\n" != msg::kMultipleAssignment) found.push_back(compiler_message(d));
    duplicates(log, found);
    std::vector<uint8_t> image;
    if (!layout_image(c->image, image)) too_long(log, c->image, found);
    run_lint_rules(log, c->image, found);

    const Silenced lines = silenced_lines(source, log, found);
    std::erase_if(found, [&](const Diagnostic& d) { return is_silenced(d, lines, options); });
    std::stable_sort(found.begin(), found.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::tie(a.at.line, a.at.column) < std::tie(b.at.line, b.at.column);
    });
    return found;
}

}  // namespace ktbc::check
