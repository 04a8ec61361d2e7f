// Text and path utilities shared by the whole plug-in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fs {

using StringList = std::vector<std::string>;

// Texts are UTF-8. A character is a well-formed UTF-8 sequence; a byte that starts
// none (a Latin-1 name on Linux, a cut sequence) is a character of its own and is
// passed through unchanged. Every fixed capacity counts these characters.

// Number of characters.
size_t Utf8Length(std::string_view s);
// Byte offset of character n (the size when the text has n characters or fewer).
size_t Utf8Offset(std::string_view s, size_t n);

// Cuts a text to at most n characters, never inside one: every fixed capacity is one
// of these cuts. A text of at most n bytes is never looked at.
inline std::string Cut(const std::string& s, size_t n) {
    return s.size() > n ? s.substr(0, Utf8Offset(s, n)) : s;
}
// True when characters were dropped.
inline bool CutInPlace(std::string& s, size_t n) {
    if (s.size() <= n) return false;
    const size_t keep = Utf8Offset(s, n);
    if (keep == s.size()) return false;
    s.resize(keep);
    return true;
}
// Cuts to at most n bytes without splitting a character, for a fixed byte buffer.
std::string CutBytes(std::string_view s, size_t n);
// Appends as much of `piece` as keeps `out` at or below `capacity` characters; false
// when some of it was left out.
bool AppendCut(std::string& out, std::string_view piece, size_t capacity);
// Characters [from, from + count) by character positions; past the end gives less.
std::string Utf8Substr(std::string_view s, size_t from, size_t count);

// Drops blanks and tabs at both ends.
std::string TrimBlanks(const std::string& s);

std::string UpperAscii(std::string s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case ignored
bool Contains(const std::string& text, const std::string& part);
// Every occurrence, left to right, non-overlapping; `ignoreCase` folds ASCII only.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to,
                       bool ignoreCase = false);

// Splits a delimited text: blanks and control characters separate items just like
// the delimiter, double quotes group (two in a row stand for one), two delimiters
// in a row give an empty item, a delimiter at the very end gives a last empty item.
// With blanksSeparate false, the blank (code 32) is an ordinary character that is
// neither a separator nor dropped; other control characters still separate.
void SplitText(char delimiter, const std::string& text, StringList& list,
               bool blanksSeparate = true);
StringList SplitText(char delimiter, const std::string& text, bool blanksSeparate = true);

// Replaces the %NAME% components of a path by the environment's values.
std::string ExpandEnvPath(const std::string& path);

// Path pieces. The folder of a path runs up to and including its last delimiter
// (on Windows also a colon); the extension starts at the last dot after it.
bool IsPathSeparator(char c);
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);

// Splits a text into lines: CR, LF and CR LF each end a line, and a last line
// without terminator is a line too.
StringList SplitLines(const std::string& text);

}  // namespace fs
