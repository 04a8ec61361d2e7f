// A path shortened in its middle to fit a label: which part stays for which width.
#include "PathFit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One unit per character, so the expected texts can be counted by eye.
int Characters(const std::string& s) {
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so "\xD1\x82\xD0\xBE"
    // counts as 2 and the three-byte ellipsis counts as 1.
    int n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Walks the text one lead byte at a time and checks that each multi-byte character has all of its
// continuation bytes, which proves the fitter never cuts a character in two.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80 && c < 0xC0) return false;  // a character's inside without its start
        // Reads the continuation count from the lead byte: 0 below 0x80, 3 from 0xF0, 2 from 0xE0
        // and 1 otherwise.
        const size_t extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        // A multi-byte character fails when its last continuation byte would lie past the end; for
        // a two-byte lead at index 5 of a 6-byte string, 5+1 >= 6 fails. The (extra == 0) term
        // means an ASCII byte can never fail here.
        if (i + extra >= s.size() + (extra == 0)) return false;  // cut off at the end
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

TEST(FitPath, KeepsTheStartAndAsMuchOfTheEndAsFits) {
    const struct {
        const char* what;
        std::string path;
        int width;
        std::string shown;
    } cases[] = {
        {"fits as it is", "/tmp/a/b", 8, "/tmp/a/b"},
        {"first folder, then the last folders that fit", "/home/user/projects/fieldscribe/Sample", 26,
         "/home/\xE2\x80\xA6/fieldscribe/Sample"},
        {"one folder less", "/home/user/projects/fieldscribe/Sample", 25, "/home/\xE2\x80\xA6/Sample"},
        {"a drive and backslashes", "C:\\Users\\Anna\\Documents\\Fotos\\Urlaub", 20,
         "C:\\\xE2\x80\xA6\\Fotos\\Urlaub"},
        {"a server's share: the head gives way before the end", "\\\\server\\share\\deep\\folder", 16,
         "\xE2\x80\xA6\\deep\\folder"},
        {"a trailing separator stays with the last folder", "/a/b/c/longname/", 12, "\xE2\x80\xA6/longname/"},
        {"a last folder too long by itself keeps its end", "/tmp/averyveryverylongfoldername", 12,
         "\xE2\x80\xA6gfoldername"},
        {"never half a character", "/data/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE", 3, "\xE2\x80\xA6\xD1\x82\xD0\xBE"},
        {"no room at all", "/tmp/abc/def", 0, "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = fs::FitPath(c.path, c.width, Characters);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(ValidUtf8(shown));
        // The width check is skipped at 0, where the expected text is still the lone ellipsis, one
        // character over the limit.
        if (c.width > 0) {
            EXPECT_LE(Characters(shown), c.width);
        }
    }
}

}  // namespace
