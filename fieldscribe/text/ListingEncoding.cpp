#include "ListingEncoding.h"

#include "Platform.h"

#include <cstring>

namespace fs {

namespace {

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: listings are mostly ASCII and this runs over all of them.
    const char* p = text.data();
    size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) & 0x80) return false;
    return true;
}

void Encode(ListingEncoding encoding, std::string& text) {
    switch (encoding) {
        case ListingEncoding::Auto:
        case ListingEncoding::Utf8:
            return;
        case ListingEncoding::Ansi:
            if (!IsAscii(text)) text = plat::Utf8ToAnsi(text, nullptr);
            return;
        case ListingEncoding::Utf8Bom:
            text.insert(0, "\xEF\xBB\xBF");
            return;
        case ListingEncoding::Utf16: {
            const std::u16string wide = plat::Utf8ToUtf16(text);
            std::string out("\xFF\xFE", 2);
            out.reserve(2 + wide.size() * 2);
            for (char16_t c : wide) {
                out += char(c & 0xFF);
                out += char(c >> 8);
            }
            text.swap(out);
            return;
        }
    }
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

ListingEncoding ListingEncodingFromText(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    std::string v(value);
    for (char& c : v) c = FoldAscii(c);
    if (v == "ansi") return ListingEncoding::Ansi;
    if (v == "utf8") return ListingEncoding::Utf8;
    if (v == "utf8bom") return ListingEncoding::Utf8Bom;
    if (v == "utf16") return ListingEncoding::Utf16;
    return ListingEncoding::Auto;
}

void EncodeListing(ListingEncoding wanted, std::string& listing, std::string& companion) {
    if (wanted == ListingEncoding::Auto) {
        // Where the code page is UTF-8 itself (Linux) every text fits, and the ANSI form
        // is the text as it is: UTF-8 without BOM.
        // ASCII is the same in every code page and needs no conversion.
        const bool asciiListing = IsAscii(listing), asciiCompanion = IsAscii(companion);
        if (asciiListing && asciiCompanion) return;
        bool fits = true;
        std::string ansiListing, ansiCompanion;
        if (!asciiListing) ansiListing = plat::Utf8ToAnsi(listing, &fits);
        if (fits && !asciiCompanion) ansiCompanion = plat::Utf8ToAnsi(companion, &fits);
        if (fits) {
            if (!asciiListing) listing.swap(ansiListing);
            if (!asciiCompanion) companion.swap(ansiCompanion);
            return;
        }
        wanted = ListingEncoding::Utf8Bom;
    }
    Encode(wanted, listing);
    Encode(wanted, companion);
}

std::string EncodeListing(ListingEncoding wanted, std::string text) {
    std::string none;
    EncodeListing(wanted, text, none);
    return text;
}

}  // namespace fs
