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

}  // namespace fs
