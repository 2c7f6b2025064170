// Every text that ktbc prints: banner, usage, fatal messages, error and warning bodies. The
// error bodies follow the "ERROR (line %d): " prefix that report_error adds.
#pragma once

namespace ktbc::msg {

inline constexpr const char* kBanner = "HALV KTB-COMPILER Version 4.60 (8132) \n";
// Ends with a line feed, so that the shell's prompt does not follow it on the same line.
inline constexpr const char* kUsage = "FATAL: filename expected\n  ktbc <filename[.kts]>\n";
inline constexpr const char* kSourceNotFound = "FATAL: '%s' not found\n";
// The same for a source that exists but cannot be read, with the system's reason.
inline constexpr const char* kSourceUnreadable = "FATAL: '%s' not found: %s\n";
// A ktb-file given as the source, and a source whose image would be the source itself.
inline constexpr const char* kSourceIsImage = "FATAL: '%s' is a ktb-file, not a source\n";
inline constexpr const char* kOutputIsSource = "FATAL: '%s' is the source itself\n";
inline constexpr const char* kImageTooLong = "FATAL: ktb-file to long\n";
inline constexpr const char* kCantOpenOutput = "FATAL: can't open file '%s'";
// Follows kCantOpenOutput: why the image could not be written.
inline constexpr const char* kSystemReason = ": %s\n";
inline constexpr const char* kOk = "OK\n";
inline constexpr const char* kNotWritten = "FATAL: errors reported, no ktb-file written\n";
inline constexpr const char* kErrorTotal = "%ld error(s)\n";

inline constexpr const char* kErrorPrefix = "ERROR (line %ld): ";
inline constexpr const char* kWarningPrefix = "WARNING (line %ld): ";
inline constexpr const char* kMultipleAssignment = "multiple keyassignment\n";

inline constexpr const char* kUnknownCommand = "'%s' unknown command\n";
inline constexpr const char* kUnknownKeycode = "'%s' unknown keycode\n";
inline constexpr const char* kUnknownType = "'%s' unknown type\n";
inline constexpr const char* kUnknownLanguage = "'%s' unknown language\n";
inline constexpr const char* kUnknownLock = "'%s' unknown sign. 'S' or 'C' expected\n";
inline constexpr const char* kUnknownInterface = "'%s' unknown Interface\n";
inline constexpr const char* kUnknownBaudrate = "'%s' unknown baudrate\n";
inline constexpr const char* kUnknownParity = "'%s' unknown parity\n";
inline constexpr const char* kUnknownDataLength = "'%s' unknown datalengh\n";
inline constexpr const char* kDurationZero = "duration 0 not allowed (set volume to 0)\n";
inline constexpr const char* kUnknownSndCode = "'%s' unknown SNDx-code\n";
inline constexpr const char* kUnknownBase = "'%s' unknown, expect 'H' or 'Z'\n";
inline constexpr const char* kWrongHotkeyCode = "'%s' wrong hotkeycode\n";
inline constexpr const char* kNoValidHotchar = "no valid hotchar\n";
inline constexpr const char* kUnknownAttribute = "'%s' unknown attribut\n";
inline constexpr const char* kUnknownLevel = "'%s' unknown level\n";
inline constexpr const char* kUnknownSign = "'%s' unknown sign. '/+-' expected\n";
inline constexpr const char* kUnknownParameter = "'%s' unknown parameter\n";
inline constexpr const char* kUnknownModSign = "'%s' unknown sign '+-'\n";
inline constexpr const char* kUnknownRate = "'%s' unknown typematic rate\n";
inline constexpr const char* kUnknownDelay = "'%s' unknown delay code\n";
inline constexpr const char* kUnknownSpeed = "'%s' unknown slow output speed\n";
inline constexpr const char* kUnknownItem = "'%c' unknown sign. '\"#%%' expected\n";
inline constexpr const char* kStringConversion = "'%s' stringconversion\n";
inline constexpr const char* kStringTooLong = "'%s' string too long\n";
inline constexpr const char* kByteTooLong = "%xh string too long\n";
// A line longer than the line reader holds: nothing of it is compiled.
inline constexpr const char* kLineTooLong =
    "line too long: more than %d characters, cut at column %d; the line is not compiled\n";
// A character of a UTF-8 source that the keyboard's character set (code page 437) lacks, and
// bytes of a UTF-8 source that form no character: the line is not compiled.
inline constexpr const char* kForeignCharacter =
    "character U+%04X at column %d is not in the keyboard's character set; the line is not "
    "compiled\n";
inline constexpr const char* kNotUtf8 =
    "bytes at column %d are no UTF-8 character; the line is not compiled\n";
inline constexpr const char* kUnexpectedHexFigure = "'%s' unexcpeted hex figure\n";

}  // namespace ktbc::msg
