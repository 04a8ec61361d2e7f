// UTF-8 and UTF-16 conversions and text-file decoding, byte for byte.
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {

using plat::TextEncoding;

TEST(TextCodec, Utf8AndUtf16RoundTrip) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"abc", u"abc"},
        {"r\xC3\xA9sum\xC3\xA9", u"r\u00E9sum\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\x83", u"\u65E5\u672C \u2603"},
        {"\xCE\xB1\xCE\xB2\xCE\xB3", u"\u03B1\u03B2\u03B3"},
        // Outside the Basic Multilingual Plane: a surrogate pair.
        {"x\xF0\x9F\x98\x80y", u"x\xD83D\xDE00y"},
        {"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(plat::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(TextCodec, InvalidUtf8BecomesOneReplacementPerByte) {
    EXPECT_EQ(plat::Utf8ToUtf16("a\xE9z"), u"a\uFFFDz");          // Latin-1 byte
    EXPECT_EQ(plat::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");     // overlong '/'
    EXPECT_EQ(plat::Utf8ToUtf16("\xE6\x97"), u"\uFFFD\uFFFD");     // cut sequence
    EXPECT_EQ(plat::Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(TextCodec, UnpairedSurrogateSurvivesTheRoundTrip) {
    const std::u16string lone = u"a\xD800z";
    const std::string utf8 = plat::Utf16ToUtf8(lone);
    EXPECT_EQ(utf8, "a\xED\xA0\x80z");
    EXPECT_EQ(plat::Utf8ToUtf16(utf8), lone);
    EXPECT_FALSE(plat::IsValidUtf8(utf8));
}

TEST(TextCodec, Validity) {
    EXPECT_TRUE(plat::IsValidUtf8("plain"));
    EXPECT_TRUE(plat::IsValidUtf8("\xE6\x97\xA5\xF0\x9F\x98\x80"));
    EXPECT_FALSE(plat::IsValidUtf8("caf\xE9"));
    EXPECT_FALSE(plat::IsValidUtf8("\xE0\x80\x80"));
    EXPECT_TRUE(plat::IsAscii("0123456789abcdefghij"));
    EXPECT_FALSE(plat::IsAscii("0123456789abcdef\xC3\xA9"));
    EXPECT_FALSE(plat::IsAscii("\xC3\xA9"));
}

// The test takes eight bytes at a time and the rest one by one: one byte that is not
// ASCII decides at any place of a full block or of the rest.
TEST(TextCodec, OneByteBeyondAsciiAnywhereMakesTheTextNonAscii) {
    for (size_t size : {size_t(16), size_t(17)}) {
        const std::string ascii(size, '\x7F');
        EXPECT_TRUE(plat::IsAscii(ascii)) << size;
        for (size_t at = 0; at < size; ++at)
            for (char high : {'\x80', '\xFF'}) {
                std::string text = ascii;
                text[at] = high;
                EXPECT_FALSE(plat::IsAscii(text))
                    << "byte " << unsigned(static_cast<unsigned char>(high)) << " at " << at << " of " << size;
            }
    }
}

TEST(TextCodec, DecodeFilesByTheirMark) {
    struct Case {
        std::string bytes;
        bool sniff;
        std::string text;
        TextEncoding enc;
    } cases[] = {
        {"\xEF\xBB\xBF[Main]\r\n", false, "[Main]\r\n", TextEncoding::Utf8Bom},
        {std::string("\xFF\xFE[\0\xE5\x65]\0", 8), false, "[\xE6\x97\xA5]", TextEncoding::Utf16Le},
        {std::string("\xFF\xFE=\0\x3D\xD8\x00\xDE", 8), false, "=\xF0\x9F\x98\x80",
         TextEncoding::Utf16Le},
        {std::string("\xFE\xFF\0[\x65\xE5\xD8\x3D\xDE\x00", 10), false, "[\xE6\x97\xA5\xF0\x9F\x98\x80",
         TextEncoding::Utf16Be},
        {"caf\xC3\xA9", true, "caf\xC3\xA9", TextEncoding::Utf8},
        {"plain", true, "plain", TextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(plat::DecodeText(c.bytes, c.sniff, &found), c.text);
        EXPECT_EQ(found, c.enc);
    }
}

TEST(TextCodec, EncodeFilesWithTheirMark) {
    std::string out;
    ASSERT_TRUE(plat::EncodeText("a\xE6\x97\xA5", TextEncoding::Utf16Le, out));
    EXPECT_EQ(out, std::string("\xFF\xFE" "a\0\xE5\x65", 6));
    ASSERT_TRUE(plat::EncodeText("a\xE6\x97\xA5", TextEncoding::Utf16Be, out));
    EXPECT_EQ(out, std::string("\xFE\xFF" "\0a\x65\xE5", 6));
    ASSERT_TRUE(plat::EncodeText("a", TextEncoding::Utf8Bom, out));
    EXPECT_EQ(out, "\xEF\xBB\xBF" "a");
    ASSERT_TRUE(plat::EncodeText("a\xC3\xA9", TextEncoding::Utf8, out));
    EXPECT_EQ(out, "a\xC3\xA9");
}

#ifndef _WIN32
// The Linux host's narrow interfaces carry UTF-8 (or raw bytes): no conversion.
TEST(TextCodec, AnsiIsTheIdentityOnLinux) {
    std::string out;
    EXPECT_TRUE(plat::Utf8ToAnsi("\xE6\x97\xA5\xE9", out));
    EXPECT_EQ(out, "\xE6\x97\xA5\xE9");
    EXPECT_EQ(plat::AnsiToUtf8("caf\xE9"), "caf\xE9");
    EXPECT_TRUE(plat::FitsAnsi("\xE6\x97\xA5"));
    TextEncoding found;
    EXPECT_EQ(plat::DecodeText("caf\xE9", true, &found), "caf\xE9");
    EXPECT_EQ(found, TextEncoding::Ansi);
}
#else
// Wine's default ANSI code page is 1252: é fits, CJK does not.
TEST(TextCodec, AnsiCodePageOnWindows) {
    std::string out;
    EXPECT_TRUE(plat::Utf8ToAnsi("caf\xC3\xA9", out));
    EXPECT_EQ(out, "caf\xE9");
    EXPECT_EQ(plat::AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_TRUE(plat::FitsAnsi("caf\xC3\xA9"));
    EXPECT_FALSE(plat::FitsAnsi("\xE6\x97\xA5"));
    EXPECT_FALSE(plat::Utf8ToAnsi("a\xE6\x97\xA5", out));
    TextEncoding found;
    EXPECT_EQ(plat::DecodeText("caf\xE9", true, &found), "caf\xC3\xA9");
    EXPECT_EQ(found, TextEncoding::Ansi);
}
#endif

// The character a code of the Western code page stands for (Wine's code page is that
// one too), and the two cases of its letters.
TEST(TextCodec, CharactersByTheirCode) {
    struct Case {
        unsigned char code;
        std::string character, upper, lower;
    } cases[] = {
        {0x41, "A", "A", "a"},
        {0x7A, "z", "Z", "z"},
        {0x20, " ", " ", " "},
        {0xE9, "\xC3\xA9", "\xC3\x89", "\xC3\xA9"},       // é
        {0xC9, "\xC3\x89", "\xC3\x89", "\xC3\xA9"},       // É
        {0x8A, "\xC5\xA0", "\xC5\xA0", "\xC5\xA1"},       // Š
        {0xFF, "\xC3\xBF", "\xC5\xB8", "\xC3\xBF"},       // ÿ, whose capital lives outside Latin-1
        {0x80, "\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},  // €
        {0xD7, "\xC3\x97", "\xC3\x97", "\xC3\x97"},       // ×, no letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::CodePageCharacter(c.code), c.character) << int(c.code);
        std::string upper, lower;
        plat::CharacterCases(c.character, upper, lower);
        EXPECT_EQ(upper, c.upper) << int(c.code);
        EXPECT_EQ(lower, c.lower) << int(c.code);
    }
}

}  // namespace

// Each byte that starts no well-formed sequence becomes U+FFFD; the rest stays.
TEST(TextCodec, ValidUtf8ReplacesEachStrayByte) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"caf\xE9.txt", "caf" + r + ".txt"},
        {"\xE6\x97", r + r},                // cut short
        {"\xED\xA0\x80", r + r + r},        // a surrogate
        {"\xC0\xAF", r + r},                // overlong
        {"a\xF4\x90\x80\x80", "a" + r + r + r + r},  // past U+10FFFF
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(plat::ValidUtf8(in), out);
        EXPECT_TRUE(plat::IsValidUtf8(plat::ValidUtf8(in)));
    }
}
