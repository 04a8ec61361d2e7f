// The bytes a listing is written in. Listings are built in UTF-8; this is the one
// step where they leave it, for the listing file, its error log and Scribedrop's
// output file.
#pragma once

#include <string>
#include <string_view>

namespace fs {

// The settings key [Main] ListingEncoding.
enum class ListingEncoding {
    Auto,     // Windows: the ANSI code page when every character fits, else UTF-8 with
              // BOM; Linux: UTF-8 without BOM
    Ansi,     // the ANSI code page (Linux: the bytes as they are, UTF-8)
    Utf8,     // UTF-8 without BOM
    Utf8Bom,  // UTF-8 with BOM
    Utf16,    // UTF-16 LE with BOM
};

// The setting's value ("auto", "ansi", "utf8", "utf8bom", "utf16"; ASCII case and
// blanks around it ignored); Auto for an empty or unknown value.
ListingEncoding ListingEncodingFromText(std::string_view value);

// Puts a listing, and the error log written with it, into the encoding `wanted`.
// Both get the same one: Auto is decided on both texts together.
void EncodeListing(ListingEncoding wanted, std::string& listing, std::string& companion);
// The same for a text written alone.
std::string EncodeListing(ListingEncoding wanted, std::string text);

// The encoding of a listing that goes out a piece at a time, each piece ending where a
// line or the listing ends: the pieces encoded one by one make the bytes the whole
// listing would make.
class ListingPieceEncoder {
public:
    explicit ListingPieceEncoder(ListingEncoding wanted) : wanted_(wanted) {}
    // False when the choice needs the whole listing first: Auto where the code page is
    // not UTF-8 (Windows) picks the code page only when every character of it fits.
    bool PieceByPiece() const;
    // The piece in the encoding, the byte order mark before the first; the piece itself
    // where it needs no conversion, else the bytes in `scratch`.
    std::string_view Encode(std::string_view piece, std::string& scratch);

private:
    ListingEncoding wanted_;
    bool first_ = true;
};

}  // namespace fs
