// Text and path utilities shared by the whole plug-in.
#pragma once

#include <string>
#include <vector>

namespace fs {

using StringList = std::vector<std::string>;

// Cuts a text to at most n characters: every fixed capacity is one of these cuts.
inline std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
inline void CutInPlace(std::string& s, size_t n) {
    if (s.size() > n) s.resize(n);
}

std::string UpperAscii(std::string s);
bool SameText(const std::string& a, const std::string& b);  // ASCII case ignored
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
