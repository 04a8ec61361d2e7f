// Text conversion at the system's edges. Inside Fieldscribe every text is UTF-8;
// these functions turn the other forms the outside world uses (UTF-16 of the wide
// interfaces, the Windows ANSI code page, files with or without a byte order mark)
// into UTF-8 and back. The UTF-8/UTF-16 part is the same code on every platform;
// only the ANSI code page differs: on Windows it is the system's CP_ACP, on Linux
// the "ANSI" interfaces already carry UTF-8, so there it is the identity.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// ---- UTF-8 and UTF-16 -----------------------------------------------------------
// UTF-16 is char16_t on every platform: Windows' WCHAR is 16-bit, and the wide
// interfaces of the host and of content plug-ins use 16-bit characters on Linux too
// (never wchar_t, which is 32-bit there).

// True when every byte is below 0x80 (the fast path of every conversion).
bool IsAscii(std::string_view s);
// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// The text as well-formed UTF-8: each byte that starts no well-formed sequence becomes
// U+FFFD (a text engine that is handed anything else may refuse the whole text).
std::string ValidUtf8(std::string_view s);

// Characters of a UTF-8 text; a byte that starts no well-formed sequence counts as
// one character.
size_t Utf8Length(std::string_view s);
// Bytes of the first n characters (the whole text when it has fewer).
size_t Utf8Prefix(std::string_view s, size_t n);

// UTF-8 to UTF-16. A byte that does not start a well-formed sequence becomes
// U+FFFD, one per byte. A surrogate encoded as three bytes (the form Utf16ToUtf8
// gives an unpaired surrogate) decodes back to that surrogate, so a Windows name
// with an unpaired surrogate survives the round trip.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8. Pairs become one 4-byte character; an unpaired surrogate is
// encoded as its own 3-byte form (see above) rather than lost.
std::string Utf16ToUtf8(std::u16string_view utf16);
// The UTF-16 text of a NUL-terminated buffer of at most `max` units.
std::u16string_view Utf16View(const char16_t* s, size_t max);

// ---- the ANSI code page ------------------------------------------------------------

// Text in the ANSI code page to UTF-8. Windows: CP_ACP; Linux: the bytes unchanged.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to the ANSI code page. False (with `out` holding the best-fit text) when a
// character has no form there; on Linux always true, the bytes unchanged.
bool Utf8ToAnsi(std::string_view utf8, std::string& out);
// True when every character of the text has a form in the ANSI code page (ASCII
// always does). Linux: always true.
bool FitsAnsi(std::string_view utf8);
// True when the ANSI code page is UTF-8 itself (always on Linux): texts need no
// conversion to it, so a large listing is written as it stands, without a copy.
bool AnsiIsUtf8();

// ---- single characters by their code ---------------------------------------------------

// The character a user means by a code of 0 to 255 (a character replacement's "233"), in
// UTF-8: its character in the ANSI code page; "" for a code the code page lacks. Linux,
// which has no single-byte code page, and a Windows whose code page is UTF-8 read the
// code in the Western one (Windows-1252), as the letter test does.
std::string CodePageCharacter(unsigned char code);
// The upper- and lower-case forms of one character (UTF-8); the character itself where
// it has no other. Linux knows the letters of the Western code page.
void CharacterCases(std::string_view character, std::string& upper, std::string& lower);
// The Western code page's character of a code, and the cases of its letters: the
// portable half of the two above.
std::string WesternCharacter(unsigned char code);
void WesternCases(std::string_view character, std::string& upper, std::string& lower);

// ---- text files ----------------------------------------------------------------------

enum class TextEncoding {
    Ansi,     // no byte order mark: the ANSI code page (on Linux: UTF-8 as it is)
    Utf8,     // UTF-8 without byte order mark, recognised as valid UTF-8
    Utf8Bom,  // UTF-8 with EF BB BF
    Utf16Le,  // UTF-16 little endian with FF FE
    Utf16Be,  // UTF-16 big endian with FE FF
};

// Decodes a whole file to UTF-8 without its byte order mark. A UTF-8, UTF-16 LE or
// UTF-16 BE byte order mark decides. Without one: with `sniffUtf8`, bytes that are valid
// UTF-8 are UTF-8 (Utf8) and others are in the ANSI code page (Ansi); without it,
// they are in the ANSI code page. `found`, when given, receives the encoding.
std::string DecodeText(std::string_view bytes, bool sniffUtf8, TextEncoding* found = nullptr);
// Encodes UTF-8 text for a file in `encoding`, byte order mark included. False when
// a character has no form in the encoding (only Ansi on Windows can refuse); `out`
// then holds the best-fit bytes.
bool EncodeText(std::string_view utf8, TextEncoding encoding, std::string& out);

}  // namespace plat
