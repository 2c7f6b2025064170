// Layout tables: every character-to-key entry against the published listings, dead keys and
// key numbers.
#include "keytext/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace keytext {
namespace {

// The listings in their published form: US characters 00-7F in full, the others as differences.
// clang-format off
const char* const kListings[kLanguageCount] = {
    // US
    "00=0303 01=031E 02=0330 03=032E 04=0320 05=0312 06=0321 07=0322 08=010E 09=010F "
    "0A=031C 0B=0325 0C=0326 0D=011C 0E=0331 0F=0318 10=0319 11=0310 12=0313 13=031F "
    "14=0314 15=0316 16=032F 17=0311 18=032D 19=0315 1A=032C 1B=031A 1C=032B 1D=031B "
    "1E=0307 1F=030C 20=0139 21=0202 22=0228 23=0204 24=0205 25=0206 26=0208 27=0128 "
    "28=020A 29=020B 2A=0209 2B=020D 2C=0133 2D=010C 2E=0134 2F=0135 30=010B 31=0102 "
    "32=0103 33=0104 34=0105 35=0106 36=0107 37=0108 38=0109 39=010A 3A=0227 3B=0127 "
    "3C=0233 3D=010D 3E=0234 3F=0235 40=0203 41=071E 42=0730 43=072E 44=0720 45=0712 "
    "46=0721 47=0722 48=0723 49=0717 4A=0724 4B=0725 4C=0726 4D=0732 4E=0731 4F=0718 "
    "50=0719 51=0710 52=0713 53=071F 54=0714 55=0716 56=072F 57=0711 58=072D 59=0715 "
    "5A=072C 5B=011A 5C=012B 5D=011B 5E=0207 5F=020C 60=0129 61=061E 62=0630 63=062E "
    "64=0620 65=0612 66=0621 67=0622 68=0623 69=0617 6A=0624 6B=0625 6C=0626 6D=0632 "
    "6E=0631 6F=0618 70=0619 71=0610 72=0613 73=061F 74=0614 75=0616 76=062F 77=0611 "
    "78=062D 79=0615 7A=062C 7B=021A 7C=022B 7D=021B 7E=0229 7F=030E "
    ,
    // GR
    "15=0204 19=032C 1A=0315 1C=030C 1F=0335 22=0203 23=012B 26=0207 27=022B 28=0209 "
    "29=020A 2A=021B 2B=011B 2D=0135 2F=0208 3A=0234 3B=0233 3C=0156 3D=020B 3E=0256 "
    "3F=020C 40=0510 59=072C 5A=0715 5B=0509 5C=050C 5D=050A 5E=0129 5F=0235 60=0000 "
    "79=062C 7A=0615 7B=0508 7C=0556 7D=050B 7E=051B 81=061A 82=2612 83=361E 84=0628 "
    "85=161E 88=3612 8A=1612 8C=3617 8D=1617 8E=0728 90=2712 93=3618 94=0627 95=1618 "
    "96=3616 97=1616 99=0727 9A=071A A0=261E A1=2617 A2=2618 A3=2616 E1=010C E6=0532 "
    "F5=0204 F8=0229 FC=0504 FD=0503 "
    ,
    // FR
    "01=0310 11=031E 15=0235 17=032C 1A=0311 1C=0309 1F=030D 21=0135 22=0104 23=0504 "
    "24=011B 25=0228 26=0102 27=0105 28=0106 29=010C 2A=012B 2C=0132 2D=0107 2E=0233 "
    "2F=0234 30=020B 31=0202 32=0203 33=0204 34=0205 35=0206 36=0207 37=0208 38=0209 "
    "39=020A 3A=0134 3B=0133 3C=0156 3E=0256 3F=0232 40=050B 41=0710 4D=0727 51=071E "
    "57=072C 5A=0711 5B=0506 5C=0509 5D=050C 5E=050A 5F=0109 60=0508 61=0610 6D=0627 "
    "71=061E 77=062C 7A=0611 7B=0505 7C=0507 7D=050D 7E=0503 81=4616 82=0103 83=3610 "
    "84=4610 85=010B 87=010A 88=3612 89=4612 8A=0108 8B=4617 8C=3617 8E=4710 93=3618 "
    "94=4618 96=3616 97=0128 98=4615 99=4718 9A=4716 9C=021B CF=051B E6=022B F5=0235 "
    "F8=020C FD=0129 "
    ,
    // UK
    "1C=0329 22=0203 23=012B 40=0228 5C=0156 7C=0529 7E=022B 9C=0204 AA=0229 DD=0529 "
    ,
    // SG
    "19=032C 1A=0315 1C=0356 1F=0335 21=021B 22=0203 23=0504 24=012B 26=0207 27=010C "
    "28=0209 29=020A 2A=0204 2B=0202 2D=0135 2F=0208 3A=0234 3B=0233 3C=0156 3D=020B "
    "3E=0256 3F=020C 40=0503 59=072C 5A=0715 5B=051A 5C=0556 5D=051B 5E=0000 5F=0235 "
    "60=0000 79=062C 7A=0615 7B=0528 7C=0502 7D=052B 7E=0000 81=011A 82=2612 83=361E "
    "84=0128 85=161E 87=0205 88=3612 89=4612 8A=1612 8B=4617 8C=3617 8D=1617 8E=0928 "
    "90=0A27 93=3618 94=0127 95=1618 96=3616 97=1616 98=462C 99=0927 9A=091A 9C=022B "
    "A0=261E A1=2617 A2=2618 A3=2616 A4=5631 A5=5731 AA=0507 B7=0A28 BD=0509 D4=0A1A "
    "DD=0508 F5=0129 F8=0229 "
    ,
    // SF
    "19=032C 1A=0315 1C=0356 1F=0335 21=021B 22=0203 23=0504 24=012B 26=0207 27=010C "
    "28=0209 29=020A 2A=0204 2B=0202 2D=0135 2F=0208 3A=0234 3B=0233 3C=0156 3D=020B "
    "3E=0256 3F=020C 40=0503 59=072C 5A=0715 5B=051A 5C=0556 5D=051B 5E=0000 5F=0235 "
    "60=0000 79=062C 7A=0615 7B=0528 7C=0502 7D=052B 7E=0000 81=021A 82=0127 83=361E "
    "84=0228 85=0128 87=0205 88=3612 89=4612 8A=011A 8B=4617 8C=3617 8D=1617 8E=0A28 "
    "90=0927 93=3618 94=0227 95=1618 96=3616 97=1616 98=462C 99=0A27 9A=0A1A 9C=022B "
    "A0=261E A1=2617 A2=2618 A3=2616 A4=5631 A5=5731 AA=0507 B7=0928 BD=0509 D4=091A "
    "DD=0508 F5=0129 F8=0229 "
    ,
    // IT
    "15=022B 1C=0329 22=0203 23=0528 26=0207 27=010C 28=0209 29=020A 2A=021B 2B=011B "
    "2D=0135 2F=0208 3A=0234 3B=0233 3C=0156 3D=020B 3E=0256 3F=020C 40=0527 5B=051A "
    "5C=0129 5D=051B 5E=020D 5F=0235 60=0000 7B=0000 7C=0229 7D=0000 7E=0000 82=021A "
    "85=0128 87=0227 8A=011A 8D=010D 95=0127 97=012B 9C=0204 F8=0228 "
    ,
    // SP
    "1C=0329 22=0203 23=0504 26=0207 27=010C 28=0209 29=020A 2A=021B 2B=011B 2D=0135 "
    "2F=0208 3A=0234 3B=0233 3C=0156 3D=020B 3E=0256 3F=020C 40=0503 5B=051A 5C=0529 "
    "5D=051B 5E=0000 5F=0235 60=0000 7B=0528 7C=0502 7D=052B 7E=0000 80=022B 81=4616 "
    "82=2612 83=361E 84=461E 85=161E 87=012B 88=3612 89=4612 8A=1612 8B=4617 8C=3617 "
    "8D=1617 8E=471E 90=2712 93=3618 94=4618 95=1618 96=3616 97=1616 98=4615 99=4718 "
    "9A=4716 A0=261E A1=2617 A2=2618 A3=2616 A4=0127 A5=0227 A6=0229 A7=0129 A8=020D "
    "AA=0507 AD=010D FA=0204 "
    ,
};
// clang-format on

std::map<int, uint16_t> parse(const char* listing) {
    // Keyed by character code, so a character listed twice leaves one element holding the later
    // entry.
    std::map<int, uint16_t> m;
    std::istringstream in(listing);
    std::string item;
    // Items are split at blanks and have the fixed form "CC=EEEE", both sides in hex: characters
    // 0-1 are the key, character 2 is the '=' and the rest is the entry. "7A=062C" becomes m[0x7A]
    // = 0x062C.
    while (in >> item)
        m[std::stoi(item.substr(0, 2), nullptr, 16)] = std::stoi(item.substr(3), nullptr, 16);
    return m;
}

TEST(Layout, EveryCharacterEntryMatchesTheListings) {
    const auto us = parse(kListings[US]);
    // A dropped or doubled US item makes the map smaller than 128. ASSERT ends the test here,
    // because every language below falls back on this map and would otherwise report a flood of
    // follow-on mismatches.
    ASSERT_EQ(us.size(), 128u);
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        // For US itself this is the same listing again, so both lookups below find the same entry
        // and the loop needs no special case.
        const auto diff = parse(kListings[lang]);
        // Running to 255 rather than over the listed characters also proves that the rest are
        // empty: US has nothing from 0x80 on, so each of those must be 0.
        for (int ch = 0; ch < 256; ++ch) {
            uint16_t want = 0;
            if (auto it = us.find(ch); it != us.end()) want = it->second;
            // The difference must be applied after US, and a listed 0000 counts as a difference
            // that takes the key away. For '`' (0x60) in GR, US first gives 0229 and the GR item
            // then makes it 0000; for 'A' in GR no item exists and US 071E stays.
            if (auto it = diff.find(ch); it != diff.end()) want = it->second;
            // Comparing `raw` covers scan code, modifier class and dead-key index in one check.
            EXPECT_EQ(char_to_key(lang, static_cast<uint8_t>(ch)).raw, want)
                << language_name(lang) << " character " << std::hex << ch;
        }
    }
}

TEST(Layout, CharacterLookups) {
    struct Case {
        int lang;
        uint8_t ch;
        uint16_t entry;
    };
    // These expectations are written out as literals and so do not depend on parse(). They include
    // the exchanged 'y' and 'z' of GR, a character built with a dead key (GR 0x82), '{' which US
    // has and IT removes, and 0xE9 which US does not list.
    const Case cases[] = {
        {GR, 'z', 0x0615}, {GR, 'y', 0x062C},  {FR, 'a', 0x0610},  {GR, '@', 0x0510},
        {UK, '@', 0x0228}, {GR, 0x82, 0x2612}, {SG, 0x8E, 0x0928}, {US, '{', 0x021A},
        {IT, '{', 0x0000}, {US, 0xE9, 0x0000}, {SP, 0x5E, 0x0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(char_to_key(c.lang, c.ch).raw, c.entry)
            << language_name(c.lang) << " " << int(c.ch);
    // Only FR moves 'a', from scan code 0x1E to 0x10. Upper case keeps the scan code of lower case
    // and differs in the class digit alone, 7 against 6.
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        EXPECT_EQ(char_to_key(lang, 'a').raw, lang == FR ? 0x0610 : 0x061E);
        EXPECT_EQ(char_to_key(lang, 'A').raw, lang == FR ? 0x0710 : 0x071E);
    }
    // 8 is the first index past SP and -1 lies below US; both must give the empty entry instead of
    // indexing the tables.
    EXPECT_EQ(char_to_key(8, 'a').raw, 0);
    EXPECT_EQ(char_to_key(-1, 'a').raw, 0);
    // Splits 0x2612 into its fields: the low byte 0x12 is the scan code, the next digit 6 is
    // kLower and the top digit 2 is kAcute.
    const KeyEntry e = char_to_key(GR, 0x82);
    EXPECT_EQ(e.scan(), 0x12);
    EXPECT_EQ(e.key_class(), kLower);
    EXPECT_EQ(e.dead(), kAcute);
}

TEST(Layout, DeadKeys) {
    struct Case {
        int lang, index, key_class, count, code;
    };
    // In GR, grave and acute share scan code 0x0D and only the class tells them apart, as do
    // circumflex and diaeresis on 0x1A in FR. Rows with count 0 stand for accents the language
    // cannot type as a dead key; indexes 6 and 7 are accepted as arguments but have no entry in
    // SG.
    const Case cases[] = {
        {GR, kGrave, kShifted, 1, 0x0D},
        {GR, kAcute, kPlain, 1, 0x0D},
        {GR, kCircumflex, kPlain, 1, 0x29},
        {GR, kDiaeresis, 0, 0, 0},
        {FR, kCircumflex, kPlain, 1, 0x1A},
        {FR, kDiaeresis, kShifted, 1, 0x1A},
        {SG, kAcute, kAltGr, 1, 0x0C},
        {SF, kTilde, kAltGr, 1, 0x0D},
        {SF, kDiaeresis, kPlain, 1, 0x1B},
        {SP, kGrave, kPlain, 1, 0x1A},
        {SP, kDiaeresis, kShifted, 1, 0x28},
        {SP, kTilde, 0, 0, 0},
        {US, kAcute, 0, 0, 0},
        {UK, kGrave, 0, 0, 0},
        {IT, kCircumflex, 0, 0, 0},
        {SG, 6, 0, 0, 0},
        {SG, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DeadKey d = dead_key(c.lang, c.index);
        EXPECT_EQ(d.count, c.count) << language_name(c.lang) << " " << c.index;
        // Without a dead key only the count is checked, and the class and code columns of such a
        // row are just fillers.
        if (c.count == 0) continue;
        EXPECT_EQ(d.key_class, c.key_class);
        // Every remaining row expects a count of 1, so the first code is the whole key.
        EXPECT_EQ(d.codes[0], c.code);
    }
}

TEST(Layout, KeyNumbers) {
    struct Case {
        uint8_t code;
        bool extended;
        int key;
    };
    // The same code can name two keys, with `extended` choosing between them: 0x1C is key 43 plain
    // and 108 extended, 0x48 is 96 and 83. Zero is expected for codes inside the table that name
    // no key (0x00, 0x59, extended 0x02) and for 0x9E, which is past the table's 128 codes.
    const Case cases[] = {
        {0x01, false, 110}, {0x02, false, 2},   {0x0D, false, 13}, {0x0E, false, 15},
        {0x1B, false, 28},  {0x1C, false, 43},  {0x1D, false, 58}, {0x28, false, 41},
        {0x29, false, 1},   {0x2B, false, 29},  {0x35, false, 55}, {0x37, false, 100},
        {0x3A, false, 30},  {0x44, false, 121}, {0x48, false, 96}, {0x53, false, 104},
        {0x56, false, 45},  {0x58, false, 123}, {0x59, false, 0},  {0x00, false, 0},
        {0x48, true, 83},   {0x1C, true, 108},  {0x38, true, 62},  {0x52, true, 75},
        {0x5D, true, 129},  {0x02, true, 0},    {0x9E, false, 0},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows. The code is
    // cast to int for the message because a uint8_t would print as a character.
    for (const Case& c : cases)
        EXPECT_EQ(key_number(c.code, c.extended), c.key)
            << std::hex << int(c.code) << " " << c.extended;
}

TEST(Layout, LanguagesAndLocks) {
    // The order must follow the Language enum, since `l` serves both as the index here and as the
    // language passed in.
    const char* names[] = {"US", "GR", "FR", "UK", "SG", "SF", "IT", "SP"};
    for (int l = 0; l < kLanguageCount; ++l) {
        EXPECT_EQ(language_name(l), names[l]);
        // The conditional binds more loosely than ||, so this reads as (GR or FR) ? 1 : 0.
        EXPECT_EQ(default_shiftlock(l), l == GR || l == FR ? 1 : 0);
    }
    // The result for an unknown language is a default string_view, which equals "" because both
    // have length zero.
    EXPECT_EQ(language_name(8), "");
}

}  // namespace
}  // namespace keytext
