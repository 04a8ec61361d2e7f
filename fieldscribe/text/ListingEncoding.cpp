#include "ListingEncoding.h"

#include "TextCodec.h"
#include "TextUtil.h"

namespace fs {

namespace {

using plat::IsAscii;

void Encode(ListingEncoding encoding, std::string& text) {
    std::string out;
    switch (encoding) {
        case ListingEncoding::Auto:
        case ListingEncoding::Utf8:
            return;
        case ListingEncoding::Ansi:
            // Asked for by name: what the code page lacks becomes '?'.
            if (IsAscii(text)) return;
            plat::EncodeText(text, plat::TextEncoding::Ansi, out);
            break;
        case ListingEncoding::Utf8Bom:
            plat::EncodeText(text, plat::TextEncoding::Utf8Bom, out);
            break;
        case ListingEncoding::Utf16:
            plat::EncodeText(text, plat::TextEncoding::Utf16Le, out);
            break;
    }
    text.swap(out);
}

}  // namespace

ListingEncoding ListingEncodingFromText(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (SameText(value, "ansi")) return ListingEncoding::Ansi;
    if (SameText(value, "utf8")) return ListingEncoding::Utf8;
    if (SameText(value, "utf8bom")) return ListingEncoding::Utf8Bom;
    if (SameText(value, "utf16")) return ListingEncoding::Utf16;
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
        if (!asciiListing) fits = plat::Utf8ToAnsi(listing, ansiListing);
        if (fits && !asciiCompanion) fits = plat::Utf8ToAnsi(companion, ansiCompanion);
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

bool ListingPieceEncoder::PieceByPiece() const {
    return wanted_ != ListingEncoding::Auto || plat::AnsiIsUtf8();
}

std::string_view ListingPieceEncoder::Encode(std::string_view piece, std::string& scratch) {
    const bool first = first_;
    first_ = false;
    switch (wanted_) {
        case ListingEncoding::Auto:  // only where the code page is UTF-8: the bytes as they are
        case ListingEncoding::Utf8:
            return piece;
        case ListingEncoding::Ansi:
            if (plat::AnsiIsUtf8() || IsAscii(piece)) return piece;
            scratch.clear();
            plat::EncodeText(piece, plat::TextEncoding::Ansi, scratch);
            return scratch;
        case ListingEncoding::Utf8Bom:
            if (!first) return piece;
            scratch.assign("\xEF\xBB\xBF");
            scratch.append(piece.data(), piece.size());
            return scratch;
        case ListingEncoding::Utf16: {
            scratch.clear();
            plat::EncodeText(piece, plat::TextEncoding::Utf16Le, scratch);
            // The byte order mark belongs to the first piece only.
            std::string_view bytes(scratch);
            if (!first && bytes.substr(0, 2) == "\xFF\xFE") bytes.remove_prefix(2);
            return bytes;
        }
    }
    return piece;
}

}  // namespace fs
