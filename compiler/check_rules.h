// The rules of the source checker: the compiler's own messages, each under a name, and the
// checker's further rules, with their severity and the line that `ktbc --list-rules` prints.
#pragma once

#include <span>
#include <string_view>

namespace ktbc::check {

enum class Severity { kError, kWarning, kNote };

struct Rule {
    std::string_view name;
    Severity severity;
    bool silenceable;               // a checker rule; the compiler's errors always count
    std::string_view explanation;   // one line for --list-rules
    const char* message = nullptr;  // the compiler message it names (its format)
    bool at_word = false;           // the message quotes the statement word
};

// Every rule: the compiler's errors first, then the checker's rules.
std::span<const Rule> rules();

// The rule called `name`, or null.
const Rule* find_rule(std::string_view name);

// The rule of a compiler message printed with `format` as `text` (without its newline).
const Rule* rule_of_message(const char* format, std::string_view text);

// Rules the checker raises itself.
namespace rule {
inline constexpr std::string_view kDuplicateLevel = "duplicate-level";
inline constexpr std::string_view kModifierText = "modifier-text";
inline constexpr std::string_view kPositionModel = "position-model";
inline constexpr std::string_view kLevelMask = "level-mask";
inline constexpr std::string_view kBytesOnly = "bytes-only";
inline constexpr std::string_view kTableSize = "table-size";
inline constexpr std::string_view kHotkeyConflict = "hotkey-conflict";
inline constexpr std::string_view kStringLength = "string-length";
inline constexpr std::string_view kUnknownRule = "unknown-rule";
inline constexpr std::string_view kTooLong = "too-long";
}  // namespace rule

// The word that names rules in a comment: "ktbc-disable=RULE[,RULE...]".
inline constexpr std::string_view kDisableMarker = "ktbc-disable=";

}  // namespace ktbc::check
