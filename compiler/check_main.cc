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

// Reads the command line of the source checker, runs each named file through check_stream and
// hands the diagnostics to one Report, which puts them in the chosen form. Options are parsed to
// the end before the first file is opened, so a bad one stops the run with 2 and nothing is
// checked. After that the exit code can only rise: from 0 to 1 at an error, to 2 at a file that
// cannot be read or is an image. Two smaller commands stand beside it: one passes its arguments on
// to run_ktbc without the option word, the other prints the rule table.
constexpr const char* kCheckUsage =
    "Usage: ktbc --check [--werror] [--format=text|json|sarif] [--disable RULE]... "
    "[--max-diagnostics N] FILE...\n"
    "  reports errors and warnings as FILE:LINE:COLUMN: error|warning: message [rule],\n"
    "  at most N per file (1000; 0: all); ktbc --list-rules lists the rules\n";
// The usage text above states this number too, so the two must change together.
constexpr long kDefaultMaxDiagnostics = 1000;

// Opens a source by its DOS name; null with errno set on failure (a directory is no source).
std::unique_ptr<FILE, int (*)(FILE*)> open_source(const std::string& name) {
    // On Linux a directory can be opened for reading and fails only at the first read, so the mode
    // is looked at before the stream is handed out.
    std::unique_ptr<FILE, int (*)(FILE*)> f(platform::fopen_dos(name, "rb"), std::fclose);
    if (!f) return f;
    struct stat st;
    if (::fstat(::fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : errno;
        // Closing the stream may change errno, so the reason is kept in `why` and put back only
        // after the reset.
        f.reset();
        errno = why;
    }
    return f;
}

// A count of diagnostics: digits alone, 0 for no limit.
bool parse_limit(std::string_view text, long& limit) {
    // Nine digits give at most 999999999, which fits a 32-bit long, so the sum below cannot
    // overflow. On failure `limit` keeps its old value.
    if (text.empty() || text.size() > 9) return false;
    long n = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return false;
        n = n * 10 + (ch - '0');
    }
    limit = n;
    return true;
}

// The return value is the exit code for a bad command line, so callers return the call itself.
// With a null `problem` only the usage text is printed and `what` is not used.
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
    // The flag decides, not the severity: rule::kTableSize is an error and can still be switched
    // off.
    if (!r->silenceable) return "a compiler error cannot be disabled:";
    options.disabled.emplace(name);
    return nullptr;
}

}  // namespace

int run_check(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert,
              Encoding encoding) {
    check::CheckOptions options;
    options.encoding = encoding;
    Format format = Format::kText;
    bool werror = false;
    long max_diagnostics = kDefaultMaxDiagnostics;
    bool options_end = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A lone "-" and an empty argument count as file names, and so does everything after "--".
        // Files and options may be mixed in any order.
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
        } else if (a == "--max-diagnostics" || a.starts_with("--max-diagnostics=")) {
            std::string_view n;
            if (a == "--max-diagnostics") {
                if (i + 1 >= argc) return usage(err, "a number must follow", a);
                // The next argument is taken as the value whatever it looks like, and the loop
                // then goes on behind it.
                n = argv[++i];
            } else {
                // 18 is the length of "--max-diagnostics=". With nothing after the sign the rest
                // is empty, which parse_limit refuses.
                n = a.substr(18);
            }
            if (!parse_limit(n, max_diagnostics))
                return usage(err, "not a number of diagnostics:", n);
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
    // The error output is unbuffered: a write for every piece of every diagnostic would cost
    // more than the checking. Each file's report is written in blocks, whole at the end.
    static char buffer[1 << 16];
    // setvbuf has to come before the first output to the stream in this run. The buffer is static
    // because the stream goes on using it after the function has returned.
    std::setvbuf(err, buffer, _IOFBF, sizeof buffer);
    // Text goes to the error output as compilers print it; JSON and SARIF are the results.
    check::Report report(format == Format::kText ? err : out, format, werror);
    report.begin();
    for (const std::string& file : files) {
        const std::string name = source_name(file);
        const std::unique_ptr<FILE, int (*)(FILE*)> in = open_source(name);
        if (!in) {
            const char* why = std::strerror(errno);
            std::fprintf(err, "ktbc: cannot read '%s': %s\n", name.c_str(), why);
            // The line on `err` is printed in every format. This call adds the failure to the
            // SARIF log, and the other two formats print nothing for it.
            report.unreadable("cannot read '" + name + "': " + why);
            code = 2;
            continue;
        }
        if (is_image(in.get())) {
            const std::string why = "'" + name + "' is a ktb-file, not a source";
            std::fprintf(err, "ktbc: %s\n", why.c_str());
            report.unreadable(why);
            code = 2;
            continue;
        }
        // The counters start anew for each file, so the limit holds per file. With a limit of 2
        // and five diagnostics, two are shown, `more` ends at 3 and the place of the third is kept
        // for left_out.
        long shown = 0, more = 0;
        SourcePos first_left_out;
        check::check_stream(in.get(), convert, options, [&](const check::Diagnostic& d) {
            // This stands before the limit test, so an error that is not shown still sets the exit
            // code. The test for 0 keeps a 2 from an earlier file.
            if (check::shown_severity(d.severity, werror) == check::Severity::kError && code == 0)
                code = 1;
            if (max_diagnostics == 0 || shown < max_diagnostics) {
                report.diagnostic(name, d);
                ++shown;
            } else if (more++ == 0) {
                first_left_out = d.at;
            }
        });
        // A read error looks like the end of the source to a reader, so it is asked for
        // afterwards. What was found up to there has been reported already. errno may have changed
        // since, hence the fixed EIO text.
        if (std::ferror(in.get()) != 0) {
            std::fprintf(err, "ktbc: cannot read '%s': %s\n", name.c_str(), std::strerror(EIO));
            report.unreadable("cannot read '" + name + "': " + std::strerror(EIO));
            code = 2;
        }
        if (more != 0) report.left_out(name, first_left_out, more, max_diagnostics);
    }
    report.end();
    std::fflush(err);
    return code;
}

int run_strict(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert,
               Encoding encoding) {
    // The file name takes the place of the option: the rest is ktbc's own command line.
    std::vector<const char*> args = {argv[0]};
    // Starts at 2 to leave out "--strict": {"ktbc", "--strict", "a"} becomes {"ktbc", "a"}.
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    return run_ktbc(static_cast<int>(args.size()), args.data(), out, err, convert, true, encoding);
}

int run_list_rules(FILE* out) {
    bool compiler = true;
    std::fputs("compiler errors, always reported:\n", out);
    for (const check::Rule& r : check::rules()) {
        // Relies on the table's order, with the rules that cannot be silenced first. The second
        // heading is printed once, before the first rule that can be.
        if (compiler && r.silenceable) {
            std::fputs(
                "\nchecker rules, silenced by a comment '! ktbc-disable=RULE' on the line "
                "or by --disable RULE:\n",
                out);
            compiler = false;
        }
        // The name is copied into a string because %-18s needs a terminating zero, which a
        // string_view does not promise; the explanation is printed by its length instead.
        std::fprintf(out, "  %-18s %-8s %.*s\n", std::string(r.name).c_str(),
                     r.severity == check::Severity::kError ? "error" : "warning",
                     static_cast<int>(r.explanation.size()), r.explanation.data());
    }
    return 0;
}

}  // namespace ktbc
