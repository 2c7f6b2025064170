// Sources in UTF-8 and in code page 437: the same source in either compiles to the same image,
// every example and texts with every character each keyboard language types; a character code
// page 437 lacks is an error at its column.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "compiler/compile_text.h"
#include "keytext/layout.h"
#include "keytext/text_to_content.h"
#include "platform/cp437.h"

namespace {

const ktbc::Converter kConverter = {keytext::text_to_scan_codes, keytext::ascii_string_to_bin};

void expect_same_image(const std::string& cp437, const std::string& label) {
    const std::string utf8 = platform::system_from_cp437(cp437);
    const ktbc::CompiledText a = ktbc::compile_text(cp437, kConverter);
    const ktbc::CompiledText b = ktbc::compile_text(utf8, kConverter);
    const ktbc::CompiledText bom = ktbc::compile_text("\xEF\xBB\xBF" + utf8, kConverter);
    const ktbc::CompiledText forced = ktbc::compile_text(utf8, kConverter, ktbc::Encoding::kUtf8);
    EXPECT_EQ(a.errors, 0) << label << "\n" << a.diagnostics;
    EXPECT_EQ(b.diagnostics, a.diagnostics) << label;
    EXPECT_EQ(b.image, a.image) << label;
    EXPECT_EQ(bom.image, a.image) << label;
    EXPECT_EQ(forced.image, a.image) << label;
    // Told so, the code page source compiles as ever.
    EXPECT_EQ(ktbc::compile_text(cp437, kConverter, ktbc::Encoding::kCp437).image, a.image);
}

TEST(SourceEncoding, ExamplesCompileAlikeInBothEncodings) {
    for (const char* name : {"all_statements", "birch_us", "cedar", "french", "german", "hazel",
                             "spanish", "swiss_french", "swiss_german"}) {
        std::ifstream in(std::string(KTB_SOURCE_DIR) + "/examples/" + name + ".kts");
        ASSERT_TRUE(in) << name;
        std::stringstream source;
        source << in.rdbuf();
        expect_same_image(source.str(), name);
    }
}

TEST(SourceEncoding, EveryCharacterOfEachLanguage) {
    for (int lang = 0; lang < keytext::kLanguageCount; ++lang) {
        // Every character beyond ASCII the language has a key for, as text and as ASCII
        // content; those it has none for are typed as Alt codes.
        std::string typed, others;
        for (int ch = 0x80; ch < 0x100; ++ch) {
            if (keytext::char_to_key(lang, static_cast<uint8_t>(ch)).raw != 0)
                typed += static_cast<char>(ch);
            else
                others += static_cast<char>(ch);
        }
        std::string source = "LANGUAGE " + std::string(keytext::language_name(lang)) + "\n";
        int key = 0;
        auto line = [&](const std::string& signs, const std::string& text) {
            for (size_t at = 0; at < text.size(); at += 20) {
                char name[8];
                std::snprintf(name, sizeof name, "%c%02d", 'A' + key / 16, key % 16 + 1);
                source += name + signs + ": \"" + text.substr(at, 20) + "\"\n";
                ++key;
            }
        };
        line("", typed);
        line("/C", typed + others);
        line("", others.substr(0, 40));
        expect_same_image(source, std::string(keytext::language_name(lang)));
    }
    // A German text as an editor saves it today.
    const ktbc::CompiledText utf8 = ktbc::compile_text(
        "LANG GR\nA01: \"Stra\xC3\x9F"
        "e\"\n",
        kConverter);
    const ktbc::CompiledText cp437 = ktbc::compile_text(
        "LANG GR\nA01: \"Stra\xE1"
        "e\"\n",
        kConverter);
    EXPECT_EQ(utf8.image, cp437.image);
}

TEST(SourceEncoding, CharactersTheCodePageLacks) {
    struct Case {
        std::string source;
        std::string diagnostics;
    };
    const Case cases[] = {
        {"A01: \"\xE2\x82\xAC\"\nA02: \"\xC3\xA9\"\n",
         "ERROR (line 1): character U+20AC at column 7 is not in the keyboard's character set; "
         "the line is not compiled\n"},
        // Forced UTF-8: bytes that are none.
        {"A01: \"\xE9\"\n",
         "ERROR (line 1): bytes at column 7 are no UTF-8 character; the line is not compiled\n"},
        // Any character in a comment.
        {"A01: \"\xC3\xA9\" ! \xE2\x82\xAC\n", ""},
    };
    for (const Case& c : cases) {
        const ktbc::CompiledText r =
            ktbc::compile_text(c.source, kConverter, ktbc::Encoding::kUtf8);
        EXPECT_EQ(r.diagnostics, c.diagnostics) << c.source;
    }
    // Valid UTF-8 is read as such unless told: a code page 437 source with the bytes of "é"
    // in UTF-8 keeps them as its two characters.
    const std::string source = "A01/C: \"\xC3\xA9\"\n";
    EXPECT_NE(ktbc::compile_text(source, kConverter, ktbc::Encoding::kCp437).image,
              ktbc::compile_text(source, kConverter).image);
}

}  // namespace
