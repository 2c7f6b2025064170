// ktbc end to end: command line, messages, every statement's effect on the image, key records
// and their layout, and sources that must neither crash nor hang the compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ktbc_harness.h"

namespace ktbc_test {
namespace {

// Standard output of a run whose source gave `messages` and `errors` errors.
std::string output(const std::string& messages, int errors = 0) {
    // The total line is added for errors alone. A source that only warns, such as one with a
    // repeated key assignment, passes 0 here and expects the banner, the warning and "OK".
    std::string out = kBanner + messages;
    if (errors > 0) out += std::to_string(errors) + " error(s)\n";
    return out + "OK\n";
}

// Compiles `source` in a directory of its own and hands back the image, which is read before the
// directory goes away. Sources with errors may be passed too: ktbc still exits with 0 and writes
// an image from what it could use. The checks don't stop the caller, so after a fatal error the
// result is empty.
Bytes compiled(const std::string& source) {
    ScratchDir dir;
    Bytes img;
    RunResult r = compile(dir, source, &img);
    EXPECT_EQ(r.exit_code, 0) << source;
    EXPECT_EQ(r.err, "") << source;
    return img;
}

// Takes ints so that hex numbers and character literals can be mixed in one list without narrowing
// errors; the cast keeps the low 8 bits of each.
Bytes bytes(std::initializer_list<int> list) {
    Bytes b;
    for (int v : list) b.push_back(static_cast<uint8_t>(v));
    return b;
}

// The bytes of the text alone, with no terminating zero, as the image stores strings.
Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The steps share one directory and its files pile up, so a new step must choose names that no
// earlier step has left behind, in any case of letters.
TEST(KtbcCommandLine, ArgumentsAndSourceName) {
    ScratchDir dir;
    RunResult r = run(program("ktbc"), {}, dir.path);
    EXPECT_EQ(r.exit_code, 1);
    // Command-line and source-name failures split their output: the banner goes to standard
    // output, the FATAL text to the error output.
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "FATAL: filename expected\n  ktbc <filename[.kts]>\n");
    // ktbc has no "/" options: /Q is one more argument.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"A", "B"}, std::vector<std::string>{"/Q", "x.kts"}}) {
        r = run(program("ktbc"), args, dir.path);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "FATAL: filename expected\n  ktbc <filename[.kts]>\n");
    }

    // --decompile without an image is its bad command line, not a source named so.
    r = run(program("ktbc"), {"--decompile"}, dir.path);
    EXPECT_EQ(r.exit_code, 2);
    // rfind with start position 0 can match at the very beginning only, so this is a prefix test;
    // the rest of the usage text is left open.
    EXPECT_EQ(r.err.rfind("Usage: ktbc --decompile", 0), 0u) << r.err;
    // A source given as the image is refused as no image.
    write_file(dir.file("T.kts"), "TYPE BIR\n");
    r = run(program("ktbc"), {"--decompile", "T.kts"}, dir.path);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "ktbc: 'T.kts' is not a key-table image\n");

    r = run(program("ktbc"), {"MISSING"}, dir.path);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "FATAL: 'MISSING.kts' not found\n");

    // A long name is kept whole, and a source below a long path is found.
    r = run(program("ktbc"), {std::string(150, 'N')}, dir.path);
    // The name is 154 characters with its extension, which is still below the usual 255-byte limit
    // for one path component. The failure is therefore "not found" and not a name the file system
    // rejects.
    EXPECT_EQ(r.err, "FATAL: '" + std::string(150, 'N') + ".kts' not found\n");
    // The directory part alone has 120 + 1 + 100 = 221 characters, split in two because a single
    // component may not be much longer.
    const std::string deep = std::string(120, 'd') + "/" + std::string(100, 'e');
    std::filesystem::create_directories(dir.file(deep));
    write_file(dir.file(deep + "/till07_with_errors.kts"), "TYPE FIR\nBOGUS\n");
    // A decoy without errors whose name is the beginning of the other one. If the long path were
    // cut after "till07_w" and given its extension again, this file would compile and the two
    // checks below would miss their error.
    write_file(dir.file(deep + "/till07_w.kts"), "TYPE FIR\n");
    r = run(program("ktbc"), {"--check", deep + "/till07_with_errors.kts"}, dir.path);
    // With --check an error in the source shows in the exit code, unlike a plain compile, which
    // exits with 0 and reports errors in its output.
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    r = run(program("ktbc"), {deep + "/till07_with_errors"}, dir.path);
    EXPECT_NE(r.out.find("1 error(s)"), std::string::npos) << r.out;

    // An image given as the source, and a source that would be its own image, are refused
    // and stay as they were.
    write_file(dir.file("TILL.KTB"), "Halv\x01\x02");
    // The file holds six bytes, far fewer than the 317 of the smallest image, so the refusal has
    // to come from its first bytes and not from a complete, valid image.
    r = run(program("ktbc"), {"TILL.KTB"}, dir.path);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "FATAL: 'TILL.KTB' is a ktb-file, not a source\n");
    write_file(dir.file("text.ktb"), "TYPE FIR\n");
    // The source is found as text.ktb although it was asked for as TEXT.KTB, and the image would
    // be named TEXT.ktb. On a case-sensitive file system those names differ, so comparing names
    // exactly would not notice that source and image belong together.
    r = run(program("ktbc"), {"TEXT.KTB"}, dir.path);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "FATAL: 'TEXT.ktb' is the source itself\n");
    // read_file gives an optional, so a deleted file fails this comparison just as a changed one
    // does.
    EXPECT_EQ(read_file(dir.file("text.ktb")), "TYPE FIR\n");

    // TABLE becomes TABLE.kts, found whatever its case; TABLE.TXT is used as it is.
    write_file(dir.file("table.kts"), "TYPE FIR\n");
    write_file(dir.file("TABLE.TXT"), "TYPE GUM\n");
    r = run(program("ktbc"), {"TABLE"}, dir.path);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, output(""));
    // The first extension block starts at 304 and has a 4-byte head, so 308 is its first data
    // byte, the model number: 5 for FIR here and 6 for GUM below. If the file is missing, the
    // empty fallback makes substr throw, which fails the test.
    EXPECT_EQ(read_file(dir.file("TABLE.ktb")).value_or("").substr(304 + 4, 1), "\x05");
    // TABLE.TXT also compiles to TABLE.ktb, so this run replaces the image of the previous one.
    // The model changing from 5 to 6 shows which source was read.
    r = run(program("ktbc"), {"TABLE.TXT"}, dir.path);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("TABLE.ktb")).value_or("").substr(304 + 4, 1), "\x06");

    // A '.' in a directory name is no extension; both separators count.
    std::filesystem::create_directory(dir.file("a.b"));
    write_file(dir.file("a.b/SUB.kts"), "");
    // If the dot of "a.b" counted as the start of an extension, no ".kts" would be added and
    // SUB.kts would not be found. The image is expected beside the source, not in the working
    // directory.
    r = run(program("ktbc"), {"a.b\\SUB"}, dir.path);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.b/SUB.ktb")));
}

TEST(KtbcCommandLine, OutputFileFailuresKeepTheOldFile) {
    ScratchDir dir;
    // The output name is taken by a directory: nothing can be written.
    std::filesystem::create_directory(dir.file("T.ktb"));
    write_file(dir.file("T.KTS"), "TYPE BIR\n");
    RunResult r = run(program("ktbc"), {"T.KTS"}, dir.path);
    EXPECT_EQ(r.exit_code, 1);
    // Failures after the source has been opened are printed on standard output behind the banner,
    // unlike the command-line errors above.
    EXPECT_EQ(r.out, std::string(kBanner) + "FATAL: can't open file 'T.ktb': Is a directory\n");
    // The directory must go before a plain file can take its name. remove() throws if anything was
    // left inside it.
    std::filesystem::remove(dir.file("T.ktb"));

    // A write that fails half-way leaves the older image as it was and no temporary file.
    write_file(dir.file("T.KTS"), "TYPE BIR\n");
    write_file(dir.file("T.ktb"), "old image");
    // The smallest image has 317 bytes, so a limit of 100 is hit in the middle of the write.
    // Passing the limit also raises SIGXFSZ, which kills a process by default; exit code 1 instead
    // of -1 shows that ktbc lives on to report the error.
    r = run(program("ktbc"), {"T.KTS"}, dir.path, {.file_size_limit = 100});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "FATAL: can't open file 'T.ktb': File too large\n");
    EXPECT_TRUE(read_file(dir.file("T.ktb")) == "old image");
    // Counts the directory entries: T.KTS and T.ktb are the two expected, so a leftover temporary
    // file would make three.
    auto files = std::distance(std::filesystem::directory_iterator(dir.path),
                               std::filesystem::directory_iterator());
    EXPECT_EQ(files, 2);

    // An image that does not fit is not written at all.
    std::string source = "TYPE FIR\n";
    // 80 keys of 52 letters each. A letter takes a make and a break code, so a record has 104
    // content bytes and a 6-byte head: 317 + 80 * 110 = 9117 bytes, more than the limit of any
    // type.
    for (char row = 'A'; row <= 'E'; ++row)
        for (int col = 1; col <= 16; ++col)
            source += std::string(1, row) + (col < 10 ? "0" : "") + std::to_string(col) +
                      ": \"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\"\n";
    write_file(dir.file("T.KTS"), source);
    r = run(program("ktbc"), {"T.KTS"}, dir.path);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "FATAL: ktb-file to long\n");
    // The "old image" text from the step before is still in place, because the size is refused
    // before the output is touched.
    EXPECT_TRUE(read_file(dir.file("T.ktb")) == "old image");
}

// Every message of the catalogue under its condition, with the whole standard output compared.
TEST(KtbcMessages, CatalogueAndLineNumbers) {
    // `messages` is the exact text between the banner and the total, with each line ending in a
    // newline. `errors` counts the ERROR lines; a WARNING is not included.
    struct Case {
        std::string source;
        std::string messages;
        int errors;
    };
    // Each 'a' becomes two bytes, so 120 letters fill the 240 bytes of a level and 121 do not fit.
    // 119 letters make 238 bytes: of the three raw bytes that follow in one case, the third is the
    // one too many, and the message names it.
    const std::string a119(119, 'a'), a120(120, 'a'), a121(121, 'a');
    const std::vector<Case> cases = {
        {"", "", 0},
        {"! comment\n:TYPE BIR\n\n   \n", "", 0},
        {"FOO", "ERROR (line 1): 'FOO' unknown command\n", 1},
        {"A1", "ERROR (line 1): 'A1' unknown command\n", 1},
        {"TYPE BIR\nZ99: \"a\"", "ERROR (line 2): 'Z99' unknown keycode\n", 1},
        {"TYPE", "ERROR (line 1): '' unknown type\n", 1},
        {"TYPE XYZ", "ERROR (line 1): 'XYZ' unknown type\n", 1},
        {"LANG XX,S", "ERROR (line 1): 'XX' unknown language\n", 1},
        {"LANG GR,Q", "ERROR (line 1): 'Q' unknown sign. 'S' or 'C' expected\n", 1},
        {"INTER USB", "ERROR (line 1): 'USB' unknown Interface\n", 1},
        {"INTER", "ERROR (line 1): '' unknown Interface\n", 1},
        {"INTER COM:99", "ERROR (line 1): '99' unknown baudrate\n", 1},
        {"INTER COM:96,X", "ERROR (line 1): 'X' unknown parity\n", 1},
        {"INTER COM:96,E,9", "ERROR (line 1): '9' unknown datalengh\n", 1},
        {"SOUND 50,0,50,100", "ERROR (line 1): duration 0 not allowed (set volume to 0)\n", 1},
        {"SOUND 50,10,50,0", "ERROR (line 1): duration 0 not allowed (set volume to 0)\n", 1},
        {"SND 50,100", "ERROR (line 1): 'SND' unknown SNDx-code\n", 1},
        {"SNDX 50,100", "ERROR (line 1): 'SNDX' unknown SNDx-code\n", 1},
        {"BASE X", "ERROR (line 1): 'X' unknown, expect 'H' or 'Z'\n", 1},
        {"HOTKEY2: \"a\"", "ERROR (line 1): 'HOTKEY2' wrong hotkeycode\n", 1},
        {"HK0/M: \"{CTRL}\"", "ERROR (line 1): no valid hotchar\n", 1},
        {"HK0 +S:", "", 0},  // no key strings: a hot key without a scan code
        {"A01/X: \"a\"", "ERROR (line 1): '/X:\"a\"' unknown attribut\n", 1},
        {"A01+Q: \"a\"", "ERROR (line 1): '+Q:\"a\"' unknown level\n", 1},
        {"A01 #65", "ERROR (line 1): '#65' unknown sign. '/+-' expected\n", 1},
        {"MOD +XYZ,+KL",
         "ERROR (line 1): '+XYZ,+KL' unknown parameter\n"
         "ERROR (line 1): 'XYZ,+KL' unknown sign '+-'\n",
         2},
        {"MOD KL", "ERROR (line 1): 'KL' unknown sign '+-'\n", 1},
        {"RATE 5,250", "ERROR (line 1): '5' unknown typematic rate\n", 1},
        {"RATE 10", "ERROR (line 1): '' unknown delay code\n", 1},
        {"RATE 10,500,X", "ERROR (line 1): 'X' unknown slow output speed\n", 1},
        {"MSR XX,,\"a\"",
         "ERROR (line 1): 'XX' unknown parameter\nERROR (line 1): '' unknown parameter\n", 2},
        {"PORT EVEN", "ERROR (line 1): 'EVEN' unknown parameter\n", 1},
        {"PORT 8N", "ERROR (line 1): '8N' unknown parameter\n", 1},
        {"A01: \"a\" Q", "ERROR (line 1): 'Q' unknown sign. '\"#%' expected\n", 1},
        {"A01: \"{XYZ}\"", "ERROR (line 1): '{XYZ}' stringconversion\n", 1},
        {"A01/C: \"{XYZ}\"", "ERROR (line 1): '{XYZ}' stringconversion\n", 1},
        {"A01: #1F", "ERROR (line 1): '#1F' unexcpeted hex figure\n", 1},
        {"SOUND 1F", "ERROR (line 1): '1F' unexcpeted hex figure\n", 1},
        {"A01: %1C %9C",
         "ERROR (line 1): '%1C%9C' unexcpeted hex figure\n"
         "ERROR (line 1): '%9C' unexcpeted hex figure\n",
         2},
        {"A01: %1EH \"" + a120 + "\"", "ERROR (line 1): '" + a120 + "' string too long\n", 1},
        // A level holds 240 bytes, as in the image.
        {"A01: \"" + a120 + "\"", "", 0},
        {"A01: \"" + a121 + "\"", "ERROR (line 1): '" + a121 + "' string too long\n", 1},
        {"A01: \"" + a119 + "\" %1EH %1EH %1EH", "ERROR (line 1): 1eh string too long\n", 1},
        {"A01: \"a\"\nA01: \"b\"", "WARNING (line 2): multiple keyassignment\n", 0},
        {"A01: \"a\nb\"\nFOO\n", "ERROR (line 2): 'FOO' unknown command\n", 1},
        {"FOO\r\nBAR\r\n",
         "ERROR (line 1): 'FOO' unknown command\n"
         "ERROR (line 2): 'BAR' unknown command\n",
         2},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        RunResult r = compile(dir, c.source);
        // Errors in the source do not change the exit code of a compile; only fatal conditions do.
        EXPECT_EQ(r.exit_code, 0) << c.source;
        EXPECT_EQ(r.out, output(c.messages, c.errors)) << c.source;
        EXPECT_EQ(r.err, "") << c.source;
    }
}

// A line holds any text a level takes; a longer line is one error at its column, and the lines
// after it are read as they stand.
TEST(KtbcMessages, LongLines) {
    // Ends before the column number, which each case appends together with the rest of the
    // message.
    const std::string cut =
        "ERROR (line 1): line too long: more than 1024 characters, cut at "
        "column ";
    const std::string after = "\nA02: \"b\"\nFOO\n";
    const std::string foo = "ERROR (line 3): 'FOO' unknown command\n";
    // A quote in the part of the line that is not read must open no string.
    const std::string tail = "\" \"x";
    // As in the catalogue test, `errors` has to include the FOO line that ends every source here.
    struct Case {
        std::string source;
        std::string messages;
        int errors;
    };
    // With /C a character is one content byte, and in the make-code case a letter is one as well,
    // so 240 characters fit. For the cut, the blank after "A01:" is not stored, so column 1026 is
    // stored character 1025, the first above 1024. The last case lands exactly on the limit: 4
    // characters of "A01:", 8 of raw bytes and 1012 commas.
    const std::vector<Case> cases = {
        {"A01/C: \"" + std::string(239, 'x') + "\" ! 239" + after, foo, 1},
        {"A01/C: \"" + std::string(240, 'x') + "\" ! 240" + after, foo, 1},
        {"A01/C: \"" + std::string(241, 'x') + "\" ! 241" + after,
         "ERROR (line 1): '" + std::string(241, 'x') + "' string too long\n" + foo, 2},
        {"A01/M-S-C-A/K/A/P: \"" + std::string(240, 'a') + "\" ! make codes" + after, foo, 1},
        // Cut inside a string: column 1026 holds the 1025th stored character.
        {"A01: \"" + std::string(1100, 'a') + tail + after,
         cut + "1026; the line is not compiled\n" + foo, 2},
        // Cut inside a brace group.
        {"A01: \"{" + std::string(1100, 'F') + "}" + tail + after,
         cut + "1026; the line is not compiled\n" + foo, 2},
        // Blanks outside quotes do not count: 1024 characters with blanks between them fit.
        {"A01:" + std::string(500, ' ') + "%1EH%1EH" + std::string(1012, ',') + after, foo, 1},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 40));
        Bytes img;
        RunResult r = compile(dir, c.source, &img);
        EXPECT_EQ(r.out, output(c.messages, c.errors));
        // A02 is compiled whatever happened to A01.
        const auto a02 = records(img, 1);
        // Stops the test before the next line would index into an empty list.
        ASSERT_EQ(a02.size(), 1u);
        EXPECT_EQ(a02[0].content, bytes({0x30, 0xB0}));
    }
    // What fits is compiled whole: 240 characters of ASCII content.
    Bytes img;
    ScratchDir d;
    compile(d, "A01/C: \"" + std::string(240, 'x') + "\"", &img);
    // Parentheses matter here: they make 240 copies of 'x', where braces would make a list of two
    // bytes.
    EXPECT_EQ(records(img, 0)[0].content, Bytes(240, 'x'));
}

// Messages quote source text, code page 437, in UTF-8 where the locale says UTF-8.
TEST(KtbcMessages, QuotedTextInTheLocalesCharacters) {
    // Byte E1 is the German sharp s in code page 437, and C3 9F is the same letter in UTF-8. The
    // '{' ends the hex escape, so the string holds just that one byte before the brace.
    const std::string source = "A01: \"\xE1{XYZ}\"";
    ScratchDir dir;
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // The locale has to be in the environment before the program starts, because it reaches ktbc
    // by inheritance. Each of the two runs therefore follows its own setenv.
    RunResult r = compile(dir, source);
    EXPECT_EQ(r.out, output("ERROR (line 1): '\xC3\x9F{XYZ}' stringconversion\n", 1));
    ::setenv("LC_ALL", "C", 1);
    r = compile(dir, source);
    EXPECT_EQ(r.out, output("ERROR (line 1): '\xE1{XYZ}' stringconversion\n", 1));
    ::unsetenv("LC_ALL");
}

TEST(KtbcMessages, CountsBeyondSixteenBits) {
    std::string source;
    for (int i = 0; i < 65536; ++i) source += "FOO\n";
    ScratchDir dir;
    RunResult r = compile(dir, source);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("ERROR (line 40000): 'FOO' unknown command\n"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("ERROR (line 65536): 'FOO' unknown command\n65536 error(s)\nOK\n"));
}

TEST(KtbcImage, EmptySourceGivesTheDefaultImage) {
    Bytes want(317, 0);
    const Bytes head = text_bytes("Halv");
    std::copy(head.begin(), head.end(), want.begin());
    // The length field is stored high byte first: 0x013D is 317.
    want[6] = 0x01, want[7] = 0x3D;
    const Bytes tail =
        bytes({0x55, 0x02, 0xFF, 0x14, 0x00, 0x04, 0x54, 0x04, 0x04, 0x54, 0x01, 0x30, 0x01,
               0x38, 0x01, 0x03, 0x01, 0xBF, 0x00, 0x00, 0x01, 0x2E, 0x02, 0x00, 0x2C});
    // 25 bytes from offset 292 end exactly at 317. Everything between the length field and 292
    // stays zero, since no key is assigned.
    std::copy(tail.begin(), tail.end(), want.begin() + 292);
    EXPECT_EQ(compiled(""), want);
    EXPECT_EQ(compiled("! nothing but a comment"), want);
}

TEST(KtbcImage, CaseColonsAndStatementWords) {
    EXPECT_EQ(compiled("type bir\nlang gr\n"), compiled("TYPE BIR\nLANG GR\n"));
    // Outside quotes letter case is free, but a quoted text keeps its case: 'A' needs Shift
    // strokes around it and 'a' does not, as the next check spells out.
    EXPECT_NE(compiled("a01: \"A\""), compiled("A01: \"a\""));
    EXPECT_EQ(records(compiled("a01: \"A\""), 0)[0].content, bytes({0x2A, 0x1E, 0x9E, 0xAA}));

    struct Case {
        std::string source;
        int model;
    };
    // The default model is 1. A TYPE without a name is an error that leaves the earlier ALDER,
    // model 0, in force rather than going back to 1. In the last source the '!' makes the whole
    // TYPE a comment, so the default stays.
    for (const Case& c : std::vector<Case>{{"TYPE: HAZ", 7},
                                           {"XTYPEX FIR", 5},
                                           {"TYPE MAPLE", 9},
                                           {"TYPE BIRCH", 1},
                                           {"TYPE ALDER\nTYPE", 0},
                                           {std::string(200, 'X') + "!TYPE FIR", 1}}) {
        EXPECT_EQ(compiled(c.source)[304 + 4], c.model) << c.source;
    }
}

TEST(KtbcImage, LanguageInterfaceAndSerialFormat) {
    struct Case {
        std::string source;
        int config;
        int serial;
    };
    // The language number is the upper half of the config byte, 08 marks 'S', and the low bits
    // hold the interface: LANG GR with INTER COM gives 10 + 08 + 02 = 1A. A bad parameter leaves
    // its part alone and the others still count, so LANG XX,S sets just the 08. The serial byte
    // stays 0 until a COM interface is chosen, and it survives a later change to PC.
    const std::vector<Case> cases = {
        {"LANG GR", 0x18, 0x00},
        {"LANG GR,C", 0x10, 0x00},
        {"LANG XX,S", 0x08, 0x00},
        {"LANGUAGE SP,S", 0x78, 0x00},
        {"KBID FR", 0x28, 0x00},
        {"INTER PC\nLANG UK", 0x31, 0x00},
        {"LANG GR\nINTER COM:96", 0x1A, 0xF2},
        {"INTERFACE COM", 0x02, 0xF2},
        {"INTERFACE COM:9600,E,7,1 /H", 0x02, 0xC2},
        {"INTER COM:19200,N,8,H", 0x02, 0x99},
        {"INTER COM:38,M", 0x02, 0xB0},
        {"INTER COM:,,7", 0x02, 0xE2},
        {"INTER COM:300,S", 0x02, 0x97},
        {"INTER COM:96,O,8\nKBCI PC", 0x01, 0xF2},
        {"INTER COM:99", 0x02, 0xF2},
        {"INTER COM:12,X", 0x02, 0xF5},
    };
    for (const Case& c : cases) {
        Bytes img = compiled(c.source);
        EXPECT_EQ(img[4], c.config) << c.source;
        EXPECT_EQ(img[5], c.serial) << c.source;
    }
}

TEST(KtbcImage, SoundAndNumberBase) {
    struct Case {
        std::string source;
        Bytes sound;
    };
    // Volume is a percentage of 255 and duration is in steps of 20, both rounded down: 33 gives 84
    // (54h) and 400 gives 20 (14h). A duration of 10 thus becomes 0 without being refused. A
    // volume above 100, such as 0FFH, leaves the default 55h. Under BASE H, 10 is 16, giving 28h,
    // while the Z suffix reads a single number as decimal.
    const std::vector<Case> cases = {
        {"SOUND 33,40,100,400", bytes({0x54, 0x02, 0xFF, 0x14})},
        {"SOUND 50,10,,", bytes({0x7F, 0x00, 0xFF, 0x14})},
        {"SOUND 50,0,50,100", bytes({0x7F, 0x02, 0xFF, 0x14})},
        {"SOUND 50,,60,100", bytes({0x7F, 0x03, 0xFF, 0x14})},
        {"SOUND ,100", bytes({0x55, 0x05, 0xFF, 0x14})},
        {"SOUND 0", bytes({0x00, 0x02, 0xFF, 0x14})},
        {"SNDK 0,0", bytes({0x00, 0x00, 0xFF, 0x14})},
        {"SNDA 50,200", bytes({0x55, 0x02, 0x7F, 0x0A})},
        {"SOUND 1FH,100", bytes({0x4F, 0x05, 0xFF, 0x14})},
        {"SOUND 0FFH,100", bytes({0x55, 0x05, 0xFF, 0x14})},
        {"BASE H\nSOUND 10,10Z,64,FFH", bytes({0x28, 0x00, 0xFF, 0x0C})},
        {"BASE H\nBASE Z\nSOUND 10", bytes({0x19, 0x02, 0xFF, 0x14})},
    };
    for (const Case& c : cases) {
        Bytes img = compiled(c.source);
        EXPECT_EQ(Bytes(img.begin() + 292, img.begin() + 296), c.sound) << c.source;
    }
}

TEST(KtbcImage, ModulesRateAndMagneticStripeReader) {
    struct Case {
        std::string source;
        Bytes model_block;  // type, device mode low and high, slow-output speed
        int typematic;
    };
    // The typematic byte adds a delay part to a rate part. "RATE 2,250" gives 1F, and "RATE 2"
    // keeps the default delay 20 and gives 3F. An unknown rate drops the whole statement,
    // including its speed. The slow-output byte also carries a flag from MOD: after MOD +MCO, the
    // 80 is still set in AC when a later RATE changes the speed.
    const std::vector<Case> cases = {
        {"MODE +MSR,-BCR,+KL,+BA1", bytes({1, 0x3F, 0x00, 0x00}), 0x2C},
        {"MOD -T1,-T2,-T3,-MSR,-FCR,-KL,-KVK,-BCR", bytes({1, 0x00, 0x00, 0x00}), 0x2C},
        {"MOD +KVK,+BA2", bytes({1, 0xFF, 0x01, 0x00}), 0x2C},
        {"MOD +BA2,-BA0", bytes({1, 0xFF, 0x00, 0x00}), 0x2C},
        {"MOD -EF,-EC,-SE,+MCO,+M3,+MCS,-IEK", bytes({1, 0xBF, 0x7E, 0x80}), 0x2C},
        {"MOD -EF,-EC,-SE,+MCO,+M3,+MCS,-IEK\nMOD +EF,+EC,+SE,-MCO,-M3,-MCS,+IEK",
         bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
        {"MOD +XYZ,+KL", bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
        {"RATE 2,1000,V\nMOD +MCO\nRATE ,1000,S", bytes({1, 0xBF, 0x00, 0xAC}), 0x7F},
        {"RATE 10,500,FAST", bytes({1, 0xBF, 0x00, 0x20}), 0x2C},
        {"RATE 30,250,VERY SLOW", bytes({1, 0xBF, 0x00, 0x3F}), 0x00},
        {"RATE 20,750,MEDIUM\nRATE 2,250,DEFAULT", bytes({1, 0xBF, 0x00, 0x00}), 0x1F},
        {"RATE 2", bytes({1, 0xBF, 0x00, 0x00}), 0x3F},
        {"RATE 5,250,F", bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
        {"MOD -T1,-MSR\nMSR \"ERR\"", bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
        {"MOD -SE,+MCS,+M3\nMSR", bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
        {"MSR NA \"x\"", bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
        {"MSR NA,\"x\"", bytes({1, 0xB7, 0x00, 0x00}), 0x2C},
        {"MSR N1,N2,N3,NSE,LRC,M3,\"x\"", bytes({1, 0xB8, 0x38, 0x00}), 0x2C},
        {"MSR N3,LRC,\"ERR \\#\"", bytes({1, 0xBB, 0x10, 0x00}), 0x2C},
        {"MSR NA,", bytes({1, 0xBF, 0x00, 0x00}), 0x2C},
    };
    for (const Case& c : cases) {
        Bytes img = compiled(c.source);
        // block() returns an optional, so a missing block fails the comparison and cannot pass for
        // empty data.
        EXPECT_EQ(block(img, 1), c.model_block) << c.source;
        EXPECT_EQ(block(img, 2), bytes({c.typematic})) << c.source;
    }

    Bytes img = compiled("MSR \"ERR\"");
    EXPECT_EQ(block(img, 5), text_bytes("ERR"));
    // A table without keys puts the new block at 317: two bytes of link, one of type, then the
    // length byte at offset 3. Three characters are stored as 2, and the block adds 4 + 3 = 7
    // bytes, as the length field shows next.
    EXPECT_EQ(img[317 + 3], 2);  // length byte = string length - 1, no zero byte
    EXPECT_EQ(get16(img, 6), 317 + 7);
    // The string runs to the last quote of the line, not to the next one. " tail" lies outside
    // quotes for the line reader, so its blank is dropped and its letters become upper case before
    // the text is stored.
    EXPECT_EQ(block(compiled("MSR N3,LRC,\"ERR \\#\" tail\""), 5), text_bytes("ERR \\#\"TAIL"));
    // A string that is still open at the end of the source does not replace the text set earlier.
    EXPECT_EQ(block(compiled("MSR \"ERR\"\nMSR \"x"), 5), std::optional(text_bytes("ERR")));
}

TEST(KtbcImage, PortBlocks) {
    // std::nullopt means that the block must be absent from the image, which differs from a block
    // with no data.
    struct Case {
        std::string source;
        std::optional<Bytes> params;
        std::optional<Bytes> init;
    };
    // Builds the expected data of block 3: a leading 01, the settings as text, 04, and a last byte
    // that is 13h when NRTS is given and 11h otherwise.
    auto params = [](const std::string& text, int end) {
        Bytes b = {0x01};
        for (char ch : text) b.push_back(static_cast<uint8_t>(ch));
        b.push_back(0x04);
        b.push_back(static_cast<uint8_t>(end));
        return b;
    };
    // Each PORT starts again from the defaults, so a later bare PORT also removes the string of
    // the earlier one, and a PORT with an error leaves neither block. Short rates are written out
    // in full (192 as 19200, 30 as 300), and a second rate in the same statement replaces the
    // first.
    const std::vector<Case> cases = {
        {"PORT", params("9600,E,7,2", 0x11), std::nullopt},
        {"PORT 192,N,8,1,NRTS", params("19200,N,8,1", 0x13), std::nullopt},
        {"PORT 192,\"x\"", params("19200,E,7,2", 0x11), text_bytes("x")},
        {"Port 19200,N,8,1,NRTS,\"^[\\x41\"", params("19200,N,8,1", 0x13), bytes({0x1B, 0x41})},
        {"PORT 30,O,\"^m\\^j\\a\\x7\"", params("300,O,7,2", 0x11), bytes({0x0D, 0x0A, 'A', 7})},
        {"PORT 600,,,2400", params("2400,E,7,2", 0x11), std::nullopt},
        {"PORT 48,\"a\"\nPORT", params("9600,E,7,2", 0x11), std::nullopt},
        {"PORT 48,\"a\"\nPORT EVEN,\"b\"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Bytes img = compiled(c.source);
        EXPECT_EQ(block(img, 3), c.params) << c.source;
        EXPECT_EQ(block(img, 4), c.init) << c.source;
    }
    // Blocks 1 to 5 follow each other in type order, blocks first, then the records.
    Bytes img = compiled("A01: \"a\"\nMSR \"E\"\nPORT 96,\"i\"\n");
    // Follows the links from the pointer at 302. The last block links back to 302, which ends the
    // walk; the bound of 8 keeps a damaged chain from looping forever.
    std::vector<int> order;
    for (size_t at = get16(img, 302); at > 302 && order.size() < 8; at = get16(img, at))
        order.push_back(img[at + 2]);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    // The key entry points at the first record, directly behind the blocks. Each block has a
    // 4-byte head: the port settings take 4 + 13 = 17 bytes, and the one-letter strings "i" and
    // "E" take 5 each, so the record starts at 344.
    EXPECT_EQ(entry(img, 0), 317 + 17 + 5 + 5);
}

TEST(KtbcImage, HotKeys) {
    struct Case {
        std::string source;
        Bytes hotkeys;
    };
    // Three bytes per hot key: wanted modifier bits, mask of the bits compared, and scan code.
    // "+S-C" compares both 02 and 04 but wants only 02, hence 02 06. Each source sets one hot key
    // and the other must keep its default. A statement with an error changes neither.
    const std::vector<Case> cases = {
        {"HOTKEY0: \"{CTRL+F12}\"", bytes({0x04, 0x04, 0x58, 0x04, 0x04, 0x54})},
        {"HK1 +A: \"x\"", bytes({0x00, 0x04, 0x54, 0x08, 0x08, 0x2D})},
        {"KEY1: \"{SHIFT+F1}\"", bytes({0x00, 0x04, 0x54, 0x02, 0x02, 0x3B})},
        {"HK0 -K-C: \"{ENTER}\"", bytes({0x00, 0x04, 0x1C, 0x04, 0x04, 0x54})},
        {"HK0/M: \"{CTRL}\"", bytes({0x04, 0x04, 0x00, 0x04, 0x04, 0x54})},
        {"HK0 +S-C:", bytes({0x02, 0x06, 0x00, 0x04, 0x04, 0x54})},
        {"HOTKEY2: \"a\"", bytes({0x00, 0x04, 0x54, 0x04, 0x04, 0x54})},
        {"HK0/X: \"a\"", bytes({0x00, 0x04, 0x54, 0x04, 0x04, 0x54})},
    };
    for (const Case& c : cases) {
        Bytes img = compiled(c.source);
        EXPECT_EQ(Bytes(img.begin() + 296, img.begin() + 302), c.hotkeys) << c.source;
    }
}

TEST(KtbcKeys, SignsDefaultsAndContent) {
    struct Case {
        std::string source;
        int key;
        std::vector<Record> want;
    };
    // A sign such as +S sets its bit in mask and value, -S in the mask only. Bit 80 is in the mask
    // without being written; -K sets it in the value too, while +K and /S remove it. A raw number
    // keeps its low 8 bits, so %300 becomes 44 (2Ch), and %0 adds no byte. A line with a bad level
    // or attribute defines nothing, hence the empty lists.
    const std::vector<Case> cases = {
        {"A01: \"a\"", 0, {{0x00, 0x80, 0x00, bytes({0x1E, 0x9E})}}},
        {"A01 +S-S: \"a\"", 0, {{0x02, 0x82, 0x00, bytes({0x1E, 0x9E})}}},
        {"A01/K/A/P/L: \"a\"", 0, {{0x00, 0x80, 0x27, bytes({0x1E, 0x9E})}}},
        {"A01/M: \"{F1}\"", 0, {{0x00, 0x80, 0x08, bytes({0x3B})}}},
        {"A01/R-K+CL-NL+SL: \"\"", 0, {{0xD0, 0xF0, 0x10, {}}}},
        {"A01+K+L: \"\"", 0, {{0x01, 0x01, 0x00, {}}}},
        {"A01/P/K/S/L: \"\"", 0, {{0x00, 0x00, 0x3F, {}}}},
        {"A01/C: \"{CTRL+A}xyz{CR}\"", 0, {{0x00, 0x80, 0x50, bytes({0x01, 'x', 'y', 'z', 0x0D})}}},
        {"A01/C: \"{{\"", 0, {{0x00, 0x80, 0x50, bytes({'{'})}}},
        {"A01: #65", 0, {{0x00, 0x80, 0x00, bytes({0x2A, 0x1E, 0x9E, 0xAA})}}},
        {"A01: \"a\" Q", 0, {{0x00, 0x80, 0x00, bytes({0x1E, 0x9E})}}},
        {"A01 #65", 0, {{0x00, 0x80, 0x00, bytes({0x2A, 0x1E, 0x9E, 0xAA})}}},
        {"A01: \"a\" %0 %300", 0, {{0x00, 0x80, 0x00, bytes({0x1E, 0x9E, 0x2C})}}},
        {"BASE H\nA01: %1C %9C", 0, {{0x00, 0x80, 0x00, bytes({0x1C, 0x9C})}}},
        {"A01: %1CH \"a\"", 0, {{0x00, 0x80, 0x00, bytes({0x1C, 0x1E, 0x9E})}}},
        {"A01: \"{XYZ}\"", 0, {{0x00, 0x80, 0x00, {}}}},
        {"A01:", 0, {{0x00, 0x80, 0x00, {}}}},
        {"A01: \"\\\"\"", 0, {{0x00, 0x80, 0x00, bytes({0x2A, 0x28, 0xA8, 0xAA})}}},
        {"DEF /K/A\nA01: \"\"\nDEF\nA02: \"\"", 0, {{0x00, 0x80, 0x03, {}}}},
        {"DEF /K/A\nDEF\nA02: \"\"", 1, {{0x00, 0x80, 0x00, {}}}},
        {"DEF -K+S\nA01/K: \"\"", 0, {{0x82, 0x82, 0x01, {}}}},
        {"DEF +S/X\nA01: \"\"", 0, {{0x02, 0x82, 0x00, {}}}},
        {"C07-K: #65 \"{ENTER}\"",
         38,
         {{0x80, 0x80, 0x00, bytes({0x2A, 0x1E, 0x9E, 0xAA, 0xE0, 0x1C, 0xE0, 0x9C})}}},
        {"A01/X: \"a\"", 0, {}},
        {"A01+Q: \"a\"", 0, {}},
        {"M1H: \"{F2}\"\nKLT: \"\"", 128, {{0x00, 0x80, 0x00, bytes({0x3C, 0xBC})}}},
    };
    for (const Case& c : cases) EXPECT_EQ(records(compiled(c.source), c.key), c.want) << c.source;

    // With a Shift level the text is typed under the held Shift; after a '%' byte or an
    // earlier text it is typed from no modifier.
    EXPECT_EQ(records(compiled("A01+S: \"B\""), 0)[0].content, bytes({0x30, 0xB0}));
    // The raw byte ends the assumption that Shift is held, so this 'B' brings its own Shift
    // strokes, 2A before and AA after.
    EXPECT_EQ(records(compiled("A01+S: %1EH \"B\""), 0)[0].content,
              bytes({0x1E, 0x2A, 0x30, 0xB0, 0xAA}));
    EXPECT_EQ(records(compiled("A01+S: \"B\" %1EH \"B\""), 0)[0].content,
              bytes({0x30, 0xB0, 0x1E, 0x2A, 0x30, 0xB0, 0xAA}));
    // The key LED level is no modifier: no right Shift strokes around the text.
    EXPECT_EQ(records(compiled("A01+L: \"a\""), 0)[0].content, bytes({0x1E, 0x9E}));
    EXPECT_EQ(records(compiled("A01+L+S: \"a\""), 0)[0].content, bytes({0x1E, 0x9E}));
    // The language in force decides the strokes.
    EXPECT_EQ(records(compiled("LANG GR\nA01: \"z\""), 0)[0].content, bytes({0x15, 0x95}));
}

TEST(KtbcKeys, OrderDuplicatesAndShortEntries) {
    Bytes img = compiled("A01+S: \"a\"\nA01-S: \"b\"\nA01/S: \"c\"\nA01: \"d\"\nA01-C: \"e\"");
    std::vector<Record> list = records(img, 0);
    // The indexing below relies on all five levels being there.
    ASSERT_EQ(list.size(), 5u);
    // Records are chained by falling mask, whatever the order in the source: -C was written last
    // and comes first. The two levels with mask 82 differ in value, and -S (00) stands before +S
    // (02).
    EXPECT_EQ(list[0].mask, 0x84);
    EXPECT_EQ(list[1].mask, 0x82);
    EXPECT_EQ(list[1].value, 0x00);
    EXPECT_EQ(list[2].mask, 0x82);
    EXPECT_EQ(list[2].value, 0x02);
    EXPECT_EQ(list[3].mask, 0x80);
    EXPECT_EQ(list[4].mask, 0x00);

    img = compiled("A01: \"a\"\nA01: \"b\"");
    // The second assignment of the same level replaces the first, so one record remains, with the
    // strokes of 'b'.
    EXPECT_EQ(records(img, 0), (std::vector<Record>{{0x00, 0x80, 0x00, bytes({0x30, 0xB0})}}));

    struct Case {
        std::string source;
        uint16_t entry;  // 0x100 and above: a full record
    };
    // A short entry needs /S as the sole level and attribute, and content that amounts to one
    // keystroke. ENTER (E0 1C E0 9C) is stored as its code with 80 added, 9C. A lone break code, a
    // break that belongs to another key, two letters or a second level all force a full record.
    const std::vector<Case> cases = {
        {"A01/S: \"a\"", 0x001E},
        {"A01/S: \"{ENTER}\"", 0x009C},
        {"A01/S: \"\"", 0x0000},
        {"BASE H\nA01/S: %1E %9E", 0x001E},
        {"BASE H\nA01/S: %E0 %1C %E0 %9C", 0x009C},
        {"A01/S: \"ab\"", 0x100},
        {"BASE H\nA01/S: %9E", 0x100},
        {"BASE H\nA01/S: %E0 %9C", 0x100},
        {"BASE H\nA01/S: %1E %9F", 0x100},
        {"A01/S/P: \"a\"", 0x100},
        {"A01/S+L: \"a\"", 0x100},
        {"A01/S: \"a\"\nA01: \"a\"", 0x100},
    };
    for (const Case& c : cases) {
        img = compiled(c.source);
        if (c.entry < 0x100) {
            EXPECT_EQ(entry(img, 0), c.entry) << c.source;
            // A short entry lives in the key pointer itself, so the image does not grow.
            EXPECT_EQ(img.size(), 317u) << c.source;
        } else {
            // The first full record sits right behind the default image, at 317.
            EXPECT_EQ(entry(img, 0), 317) << c.source;
            EXPECT_FALSE(records(img, 0).empty()) << c.source;
        }
    }
    // A full record keeps every byte of its content.
    EXPECT_EQ(records(compiled("A01/S: \"ab\""), 0)[0].content, bytes({0x1E, 0x30}));
}

TEST(KtbcKeys, PositionsPerType) {
    // A key line per position; the content marks which slot it landed on.
    struct Case {
        std::string type;
        std::string position;
        int key;  // -1: unknown keycode
    };
    // On BIR a row has 16 places, so H16 is 7 * 16 + 15 = 127, while A00, A17 and I01 lie outside.
    // Other types number their keys differently: on CED, A05 is key 4 but A06 is 77, so a position
    // cannot be turned into a key without the type.
    const std::vector<Case> cases = {
        {"BIR", "A01", 0},   {"BIR", "H16", 127}, {"BIR", "A1H", 0},   {"BIR", "B1T", 16},
        {"BIR", "I01", -1},  {"BIR", "A17", -1},  {"BIR", "A00", -1},  {"ALD", "G12", 107},
        {"ALD", "A13", -1},  {"ALD", "H01", -1},  {"ELM", "B01", 17},  {"ELM", "G17", 118},
        {"FIR", "E16", 79},  {"FIR", "F01", -1},  {"GUM", "H16", 127}, {"IVY", "G05", 100},
        {"IVY", "A06", -1},  {"MAP", "E05", 68},  {"MAP", "F01", -1},  {"CED", "A05", 4},
        {"CED", "A06", 77},  {"CED", "A13", 84},  {"CED", "A14", -1},  {"CED", "B22", 92},
        {"CED", "E23", 116}, {"CED", "F23", 124}, {"CED", "F16", 117}, {"CED", "G01", -1},
        {"DOG", "A06", 5},   {"DOG", "A07", -1},  {"DOG", "B15", 20},  {"DOG", "H16", 114},
        {"HAZ", "E16", 66},  {"HAZ", "D16", -1},  {"HAZ", "M1H", 128}, {"CED", "KLT", 141},
        {"BIR", "BCH", 134}, {"BIR", "FRT", 139},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        Bytes img;
        RunResult r = compile(dir, "TYPE " + c.type + "\n" + c.position + ": \"a\"\n", &img);
        if (c.key < 0) {
            EXPECT_EQ(r.out, output("ERROR (line 2): '" + c.position + "' unknown keycode\n", 1))
                << c.type << " " << c.position;
            EXPECT_EQ(img.size(), 317u);
            continue;
        }
        EXPECT_EQ(records(img, c.key).size(), 1u) << c.type << " " << c.position;
        // One record: a 6-byte head and the make and break code of 'a'.
        EXPECT_EQ(img.size(), 317u + 8u) << c.type << " " << c.position;
    }
}

TEST(KtbcImage, CapacityPerType) {
    // 120 keys of 60 content bytes: 317 + 120 * 66 = 8237 bytes fit no type; 95 keys give
    // 6587 bytes, which fit 8000 but not 6400.
    // Key k sits on one of the 80 positions A01-E16, on a Shift level from the 81st on.
    auto source = [](const std::string& type, int keys) {
        std::string s = "TYPE " + type + "\n";
        for (int k = 0; k < keys; ++k) {
            const int pos = k % 80;
            // Row letter from pos / 16, two-digit column from pos % 16 + 1: k = 25 gives B10 and k
            // = 80 gives A01+S. The extra "0" is for columns 1 to 9. A lower-case 'q' takes two
            // bytes on the Shift level as well, so every record has the same size.
            s += std::string(1, static_cast<char>('A' + pos / 16)) + (pos % 16 < 9 ? "0" : "") +
                 std::to_string(pos % 16 + 1) + (k >= 80 ? "+S" : "") + ": \"" +
                 std::string(30, 'q') + "\"\n";
        }
        return s;
    };
    ScratchDir dir;
    Bytes img;
    RunResult r = compile(dir, source("GUM", 95), &img);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "FATAL: ktb-file to long\n");
    // compile() fills `img` only if an image was written, and this is the first run in the
    // directory.
    EXPECT_TRUE(img.empty());
    r = compile(dir, source("BIR", 95), &img);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(img.size(), 317u + 95u * 66u);
    r = compile(dir, source("BIR", 120), &img);
    EXPECT_EQ(r.exit_code, 1);

    // The largest image a FIR table may have is 6395 bytes: the last record must leave 5.
    for (int extra = 0; extra < 12; ++extra) {
        // All 80 positions plus 12 Shift levels are used, so A01+C below is a new level and not a
        // repeated assignment.
        std::string s = source("FIR", 92);  // 317 + 92 * 66 = 6389 bytes
        // Adds exactly `extra` content bytes: two for each 'q' and one raw byte when the number is
        // odd. That lets the size grow in steps of one.
        s += "A01+C: \"" + std::string(extra / 2, 'q') + (extra % 2 ? "\" %10H" : "\"") + "\n";
        r = compile(dir, s, &img);
        const int size = 6389 + 6 + extra;
        // With no extra content the image has 6389 + 6 = 6395 bytes and just fits; from one extra
        // byte on it is refused.
        EXPECT_EQ(r.exit_code, size <= 6395 ? 0 : 1) << extra;
        // A refused run leaves the earlier T.ktb in the shared directory, so the size says
        // something about this run only when it succeeded.
        if (r.exit_code == 0) {
            EXPECT_EQ(img.size(), static_cast<size_t>(size));
        }
    }
}

}  // namespace
}  // namespace ktbc_test
