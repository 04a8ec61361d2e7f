// The portable half of the text conversions: UTF-8, UTF-16 and text files.
#include "TextCodec.h"

#include <cstdint>
#include <cstring>

namespace plat {

bool IsAscii(std::string_view s) {
    // Eight bytes at a time: listings are mostly ASCII and this test is on their path.
    const char* p = s.data();
    size_t n = s.size();
    // Each 8-byte word is copied out with memcpy, which needs no alignment; any byte with its top
    // bit set makes the mask nonzero. Example: "abcdefg" followed by C3 fails on the first word.
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull) return false;
        p += 8;
        n -= 8;
    }
    // The remaining 0 to 7 bytes are tested one at a time.
    while (n--)
        if (static_cast<unsigned char>(*p++) & 0x80) return false;
    return true;
}

namespace {

// Length of the well-formed sequence at s[i] and its code point; 0 when the byte at
// s[i] does not start one. With `allowSurrogates`, ED A0..BF xx (an encoded
// surrogate) is accepted as a 3-byte sequence.
size_t DecodeAt(std::string_view s, size_t i, char32_t& cp, bool allowSurrogates) {
    // b(k) reads s[i + k]; each branch checks `left` before it reads past b(0), and the
    // short-circuit keeps b(1..3) from being read when too few bytes remain.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    const size_t left = s.size() - i;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // C0 and C1 could only give overlong two-byte forms of ASCII, so the range starts at C2.
    // Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF) {
        if (left < 2 || (b(1) & 0xC0) != 0x80) return 0;
        cp = (char32_t(c & 0x1F) << 6) | (b(1) & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        // ED A0..BF encodes U+D800..DFFF, and it is refused unless the caller asked for
        // surrogates.
        if (c == 0xED && b(1) >= 0xA0 && !allowSurrogates) return 0;
        cp = (char32_t(c & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80 || (b(3) & 0xC0) != 0x80)
            return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;  // overlong
        if (c == 0xF4 && b(1) >= 0x90) return 0;  // above U+10FFFF
        cp = (char32_t(c & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
             (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        return 4;
    }
    // Continuation bytes 80..BF, C0, C1 and F5..FF never start a sequence.
    return 0;
}

// A surrogate code point, as Utf16ToUtf8 passes an unpaired one, takes the three-byte branch.
// Example: D800 gives ED A0 80, the form DecodeAt accepts back with allowSurrogates.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    char32_t cp;
    // n grows once per step, and a step is an ASCII byte, a whole well-formed sequence or a single
    // byte that starts none. Example: "a", C3 A9, FF counts 3.
    for (size_t i = 0; i < s.size(); ++n) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t k = DecodeAt(s, i, cp, false);
        i += k ? k : 1;
    }
    return n;
}

size_t Utf8Prefix(std::string_view s, size_t n) {
    size_t i = 0;
    char32_t cp;
    // It advances by the same steps as Utf8Length, so a prefix never ends inside a well-formed
    // sequence. Example: n = 2 over "a", C3 A9, "b" gives 3.
    for (size_t c = 0; c < n && i < s.size(); ++c) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t k = DecodeAt(s, i, cp, false);
        i += k ? k : 1;
    }
    return i;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    char32_t cp;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t n = DecodeAt(s, i, cp, false);
        // A sequence cut short at the end of the text also gives 0 here.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ValidUtf8(std::string_view s) {
    // Most texts are already valid, so they cost one check and a copy instead of a byte-by-byte
    // rebuild.
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    // Each bad byte grows from one byte to three, so the extra 16 bytes hold eight of them before
    // the string has to grow.
    out.reserve(s.size() + 16);
    size_t i = 0;
    char32_t cp;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            out += s[i++];
            continue;
        }
        const size_t n = DecodeAt(s, i, cp, false);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only the first byte is replaced, and the next byte is tried again as a start.
            // Example: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.append(s, i, n);
        i += n;
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // A UTF-16 text never has more units than its UTF-8 form has bytes, so this reserve is enough.
    out.reserve(s.size());
    size_t i = 0;
    char32_t cp;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char16_t(c);
            ++i;
            continue;
        }
        // Surrogates are allowed here, so the three-byte form of an unpaired surrogate decodes
        // back to that single unit.
        const size_t n = DecodeAt(s, i, cp, true);
        if (n == 0) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += n;
        // A code point above U+FFFF becomes a pair. Example: U+1F600 less 0x10000 is 0xF600, which
        // gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Only a high surrogate followed directly by a low one is joined. Any other surrogate goes
        // to AppendUtf8 alone and becomes its three-byte form.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::u16string_view Utf16View(const char16_t* s, size_t max) {
    if (!s) return {};
    // Counting stops at the first NUL or after max units, whichever comes first, so a buffer
    // without a NUL is never read past max.
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return std::u16string_view(s, n);
}

std::string DecodeText(std::string_view bytes, bool sniffUtf8, TextEncoding* found) {
    TextEncoding enc;
    std::string text;
    // A byte order mark decides first, and the mark itself is never part of the returned text.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        enc = TextEncoding::Utf8Bom;
        text.assign(bytes.substr(3));
    } else if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
        const bool big = bytes[0] == '\xFE';
        enc = big ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
        // An odd trailing byte is dropped, since there are (size - 2) / 2 units. Example: FF FE 41
        // 00 gives the one unit 0x0041.
        std::u16string wide((bytes.size() - 2) / 2, u'\0');
        for (size_t k = 0; k < wide.size(); ++k) {
            const unsigned first = static_cast<unsigned char>(bytes[2 + 2 * k]);
            const unsigned second = static_cast<unsigned char>(bytes[3 + 2 * k]);
            wide[k] = char16_t(big ? (first << 8) | second : first | (second << 8));
        }
        text = Utf16ToUtf8(wide);
    } else if (sniffUtf8 && !IsAscii(bytes) && IsValidUtf8(bytes)) {
        enc = TextEncoding::Utf8;
        text.assign(bytes);
    } else {
        enc = TextEncoding::Ansi;
        text = AnsiToUtf8(bytes);
    }
    if (found) *found = enc;
    return text;
}

// False comes only from Utf8ToAnsi or from a value outside the enum.
bool EncodeText(std::string_view utf8, TextEncoding encoding, std::string& out) {
    switch (encoding) {
    case TextEncoding::Ansi:
        return Utf8ToAnsi(utf8, out);
    case TextEncoding::Utf8:
        out.assign(utf8);
        return true;
    case TextEncoding::Utf8Bom:
        out.assign("\xEF\xBB\xBF");
        out.append(utf8);
        return true;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool big = encoding == TextEncoding::Utf16Be;
        const std::u16string wide = Utf8ToUtf16(utf8);
        // The mark follows the chosen order (FE FF big-endian, FF FE little-endian), and each unit
        // is then written high byte first or low byte first to match.
        out.assign(big ? "\xFE\xFF" : "\xFF\xFE");
        out.reserve(2 + 2 * wide.size());
        for (char16_t u : wide) {
            out += char(big ? u >> 8 : u & 0xFF);
            out += char(big ? u & 0xFF : u >> 8);
        }
        return true;
    }
    }
    return false;
}

std::string WesternCharacter(unsigned char code) {
    // 0x80-0x9F hold the code page's own characters (five codes are unused and keep
    // their control characters); every other code is the Unicode character of that number.
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Example: 0x80 gives kHigh[0] = U+20AC, and 0xE9 gives U+00E9 directly.
    const char16_t unit = code >= 0x80 && code <= 0x9F ? kHigh[code - 0x80] : char16_t(code);
    return Utf16ToUtf8(std::u16string(1, unit));
}

void WesternCases(std::string_view character, std::string& upper, std::string& lower) {
    upper.assign(character);
    lower.assign(character);
    const std::u16string wide = Utf8ToUtf16(character);
    // Only a text of exactly one UTF-16 unit is cased; an empty or longer text keeps both forms
    // equal to itself.
    if (wide.size() != 1) return;
    const char16_t c = wide[0];
    char16_t up = c, low = c;
    // The letter pairs of the Western code page.
    static const char16_t kPairs[][2] = {{0x0160, 0x0161}, {0x0152, 0x0153}, {0x017D, 0x017E}, {0x0178, 0x00FF}};
    if (c >= u'a' && c <= u'z') up = char16_t(c - 0x20);
    if (c >= u'A' && c <= u'Z') low = char16_t(c + 0x20);
    // The Latin-1 letters E0..FE and C0..DE pair 0x20 apart, with F7 and D7 skipped.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) up = char16_t(c - 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) low = char16_t(c + 0x20);
    // The table pairs are (upper, lower); they cover letters outside Latin-1, plus FF, whose upper
    // case U+0178 lies outside it.
    for (const auto& pair : kPairs) {
        if (c == pair[1]) up = pair[0];
        if (c == pair[0]) low = pair[1];
    }
    upper = Utf16ToUtf8(std::u16string(1, up));
    lower = Utf16ToUtf8(std::u16string(1, low));
}

}  // namespace plat
