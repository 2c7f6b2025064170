// Options and files of the source checker, and the exit code.
#include "compiler/check_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/check_report.h"
#include "compiler/check_source.h"
#include "compiler/driver.h"
#include "ktb_version.h"
#include "platform/files.h"

namespace ktbc {
namespace {

using check::Format;

constexpr const char* kCheckUsage =
    "Usage: ktbc --check [--werror] [--format=text|json|sarif] [--disable RULE]... FILE...\n"
    "  reports errors and warnings as FILE:LINE:COLUMN: error|warning: message [rule];\n"
    "  ktbc --list-rules lists the rules\n";
constexpr size_t kMaxSource = 16 << 20;  // far beyond any table's source

// Reads a source by its DOS name; returns 0, or the errno value of the failure (a directory
// is no source).
int read_source(const std::string& name, std::string& text) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(platform::fopen_dos(name, "rb"), std::fclose);
    if (!f) return errno;
    struct stat st;
    if (::fstat(::fileno(f.get()), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    text.clear();
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) {
        if (text.size() + n > kMaxSource) return EFBIG;
        text.append(buffer, n);
    }
    return std::ferror(f.get()) != 0 ? EIO : 0;
}

int usage(FILE* err, const char* problem, std::string_view what) {
    if (problem != nullptr)
        std::fprintf(err, "ktbc: %s '%.*s'\n", problem, static_cast<int>(what.size()), what.data());
    std::fputs(kCheckUsage, err);
    return 2;
}

// Adds a rule to switch off; returns a message for a name that cannot be.
const char* disable(std::string_view name, check::CheckOptions& options) {
    const check::Rule* r = check::find_rule(name);
    if (r == nullptr) return "unknown rule";
    if (!r->silenceable) return "a compiler error cannot be disabled:";
    options.disabled.emplace(name);
    return nullptr;
}

}  // namespace

int run_check(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert) {
    check::CheckOptions options;
    Format format = Format::kText;
    bool werror = false;
    bool options_end = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            files.emplace_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help") {
            std::fputs(kCheckUsage, out);
            return 0;
        } else if (a == "--version") {
            std::fprintf(out, "ktbc %s\n", KTB_VERSION);
            return 0;
        } else if (a == "--werror") {
            werror = true;
        } else if (a.starts_with("--format=")) {
            const std::string_view f = a.substr(9);
            if (f == "text")
                format = Format::kText;
            else if (f == "json")
                format = Format::kJson;
            else if (f == "sarif")
                format = Format::kSarif;
            else
                return usage(err, "unknown format", f);
        } else if (a == "--disable" || a.starts_with("--disable=")) {
            std::string_view name;
            if (a == "--disable") {
                if (i + 1 >= argc) return usage(err, "a rule name must follow", a);
                name = argv[++i];
            } else {
                name = a.substr(10);
            }
            if (const char* problem = disable(name, options)) return usage(err, problem, name);
        } else {
            return usage(err, "unknown option", a);
        }
    }
    if (files.empty()) return usage(err, nullptr, {});

    int code = 0;
    std::vector<check::FileResult> results;
    std::vector<std::string> unreadable;
    for (const std::string& file : files) {
        std::string text;
        const std::string name = source_name(file);
        if (const int error = read_source(name, text); error != 0) {
            std::fprintf(err, "ktbc: cannot read '%s': %s\n", name.c_str(), std::strerror(error));
            unreadable.push_back("cannot read '" + name + "': " + std::strerror(error));
            code = 2;
            continue;
        }
        check::FileResult result{name, check::check_source(text, convert, options)};
        for (const check::Diagnostic& d : result.diagnostics)
            if (check::shown_severity(d.severity, werror) == check::Severity::kError && code == 0)
                code = 1;
        if (format == Format::kText) check::write_text(err, result, werror);
        if (format == Format::kJson) check::write_json(out, result, werror);
        if (format == Format::kSarif) results.push_back(std::move(result));
    }
    if (format == Format::kSarif) check::write_sarif(out, results, unreadable, werror);
    return code;
}

int run_strict(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert) {
    // The file name takes the place of the option: the rest is ktbc's own command line.
    std::vector<const char*> args = {argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    return run_ktbc(static_cast<int>(args.size()), args.data(), out, err, convert, true);
}

int run_list_rules(FILE* out) {
    bool compiler = true;
    std::fputs("compiler errors, always reported:\n", out);
    for (const check::Rule& r : check::rules()) {
        if (compiler && r.silenceable) {
            std::fputs(
                "\nchecker rules, silenced by a comment '! ktbc-disable=RULE' on the line "
                "or by --disable RULE:\n",
                out);
            compiler = false;
        }
        std::fprintf(out, "  %-18s %-8s %.*s\n", std::string(r.name).c_str(),
                     r.severity == check::Severity::kError ? "error" : "warning",
                     static_cast<int>(r.explanation.size()), r.explanation.data());
    }
    return 0;
}

}  // namespace ktbc
