/*
 * Builds the UTF-8 length and cut helpers on the platform's character counting, so every cut
 * agrees with every count on where a character ends. The rest is ASCII-folded comparison and
 * replacement, a quote-aware delimited splitter, environment expansion of path components, and
 * path and line splitting. ReplaceAll is also the tool ExpandEnvPath uses to strip percent signs
 * and to collapse doubled delimiters. Nothing is kept between calls.
 */
#include "TextUtil.h"

#include "Platform.h"
#include "TextCodec.h"
#include "AsciiCase.h"

namespace fs {

namespace {
// Bytes 1 to 32 separate. Control characters always do, and the blank only with blanksSeparate.
// NUL (0), which `at` returns past the end, is never a separator, so every skipping loop stops at
// the end.
inline bool IsSeparatorByte(unsigned char c, bool blanksSeparate) {
    return c >= 1 && c <= 32 && (blanksSeparate || c != 32);
}
}  // namespace

size_t Utf8Length(std::string_view s) { return plat::Utf8Length(s); }

size_t Utf8Offset(std::string_view s, size_t n) { return plat::Utf8Prefix(s, n); }

// Steps one character (plat::Utf8Prefix of 1) at a time and stops before the one that would pass n
// bytes. For example "aé" (3 bytes) with n = 2 keeps "a", since é needs bytes 1 and 2 and 1 + 2 >
// 2.
std::string CutBytes(std::string_view s, size_t n) {
    size_t i = 0;
    while (i < s.size()) {
        const size_t step = plat::Utf8Prefix(s.substr(i), 1);
        if (i + step > n) break;
        i += step;
    }
    return std::string(s.substr(0, i));
}

bool AppendCut(std::string& out, std::string_view piece, size_t capacity) {
    if (out.size() + piece.size() <= capacity) {  // bytes bound characters
        out.append(piece);
        return true;
    }
    // Past the fast path the characters are counted. When `out` is already full, the piece counts
    // as wholly appended only if it is empty.
    const size_t used = Utf8Length(out);
    if (used >= capacity) return piece.empty();
    // Takes the characters still free. With 8 characters in `out`, capacity 10 and piece "abcd",
    // it appends "ab" and returns false.
    const size_t keep = Utf8Offset(piece, capacity - used);
    out.append(piece.substr(0, keep));
    return keep == piece.size();
}

std::string Utf8Substr(std::string_view s, size_t from, size_t count) {
    // A `from` past the end gives the size as offset, so the result is empty.
    const size_t begin = Utf8Offset(s, from);
    const std::string_view rest = s.substr(begin);
    return std::string(rest.substr(0, Utf8Offset(rest, count)));
}

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string UpperAscii(std::string s) {
    for (char& c : s) c = plat::FoldAscii(c);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    // Folding ASCII never changes a byte's length, so texts of different byte sizes can never be
    // equal.
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // the usual case, compared in one go
    for (size_t i = 0; i < a.size(); ++i)
        if (plat::FoldAscii(a[i]) != plat::FoldAscii(b[i])) return false;
    return true;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

namespace {
// Position of `needle` in `hay` at or after `from`, ASCII case ignored; npos if none.
size_t FindIgnoringCase(const std::string& hay, const std::string& needle, size_t from) {
    const size_t n = needle.size();
    if (hay.size() < n) return std::string::npos;
    const char first = plat::FoldAscii(needle[0]);
    // Each candidate start is checked by its folded first byte before the rest. A `from` past
    // hay.size() - n ends the loop at once.
    for (size_t i = from; i + n <= hay.size(); ++i) {
        if (plat::FoldAscii(hay[i]) != first) continue;
        size_t k = 1;
        while (k < n && plat::FoldAscii(hay[i + k]) == plat::FoldAscii(needle[k])) ++k;
        if (k == n) return i;
    }
    return std::string::npos;
}
}  // namespace

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to,
                       bool ignoreCase) {
    // An empty `from` would match at every position without advancing, so the text is returned
    // unchanged.
    if (from.empty()) return text;
    auto find = [&](size_t pos) {
        return ignoreCase ? FindIgnoringCase(text, from, pos) : text.find(from, pos);
    };
    size_t hit = find(0);
    if (hit == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // Each search resumes after the previous match, so matches never overlap: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (; hit != std::string::npos; hit = find(pos)) {
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

void SplitText(char delimiter, const std::string& text, StringList& list, bool blanksSeparate) {
    list.clear();
    // The text ends at its first NUL, as it would at a library boundary.
    const size_t end = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    // Reads past the end (or past the first NUL) as 0. Look-ahead such as q + 1 and the separator
    // loops therefore never read beyond the text.
    auto at = [&](size_t i) -> unsigned char { return i < end ? (unsigned char)text[i] : 0; };
    const unsigned char delim = (unsigned char)delimiter;
    size_t p = 0;
    while (IsSeparatorByte(at(p), blanksSeparate)) ++p;
    while (p < end) {
        std::string item;
        // Inside quotes, delimiters and blanks belong to the item.
        if (at(p) == '"') {
            size_t q = p + 1;
            bool closed = false;
            while (q < end) {
                if (text[q] == '"') {
                    if (at(q + 1) == '"') {
                        item += '"';
                        q += 2;
                        continue;
                    }
                    closed = true;
                    ++q;
                    break;
                }
                item += text[q++];
            }
            // Without a closing quote the item is the rest less its last character.
            if (!closed && !item.empty()) item.pop_back();
            // `p` now stands just after the closing quote. Text right after it, as in "\"a\"b;c",
            // starts a new item "b" on the next pass.
            p = q;
        } else {
            size_t s = p;
            // An unquoted item runs to the first separator byte or delimiter.
            while (p < end && !(at(p) <= 32 && (blanksSeparate || at(p) != 32)) && at(p) != delim)
                ++p;
            item.assign(text, s, p - s);
        }
        list.push_back(std::move(item));
        while (IsSeparatorByte(at(p), blanksSeparate)) ++p;
        // Only one delimiter is taken per item, so "a;;b" gives "a", "" and "b": the second ';'
        // ends an empty item. A last ';' adds the empty item here, because the loop ends right
        // after it.
        if (p < end && at(p) == delim) {
            if (p + 1 >= end) list.emplace_back();
            do {
                ++p;
            } while (IsSeparatorByte(at(p), blanksSeparate));
        }
    }
}

StringList SplitText(char delimiter, const std::string& text, bool blanksSeparate) {
    StringList list;
    SplitText(delimiter, text, list, blanksSeparate);
    return list;
}

// Every component between delimiters that holds a '%' is replaced whole by the variable named by
// the component with all '%' removed. In "x%HOME%y" the name looked up is "xHOMEy".
std::string ExpandEnvPath(const std::string& path) {
    if (path.find('%') == std::string::npos) return path;
    const char d = plat::PathDelim();
    // Leading delimiters (an absolute POSIX path, a UNC path) stay where they are.
    size_t lead = 0;
    while (lead < path.size() && path[lead] == d) ++lead;
    std::string result;
    size_t start = lead;
    for (;;) {
        size_t next = path.find(d, start);
        std::string comp = path.substr(start, next == std::string::npos ? std::string::npos
                                                                           : next - start);
        std::string value = comp.find('%') == std::string::npos
                                ? comp
                                : plat::GetEnv(ReplaceAll(comp, "%", ""));
        if (result.empty())
            result = value;
        else
            result += d + value;
        if (next == std::string::npos) break;
        start = next + 1;
    }
    // Collapses the delimiter pair a value ending in one leaves behind. "%HOME%/x" with HOME
    // "/home/u/" first joins to "/home/u//x" and then becomes "/home/u/x".
    const std::string twice(2, d);
    return path.substr(0, lead) + ReplaceAll(result, twice, std::string(1, d));
}

bool IsPathSeparator(char c) {
    const char d = plat::PathDelim();
    // On Windows "C:name" thus has the folder "C:".
    return c == d || (d == '\\' && c == ':');
}

std::string ExtractFilePath(const std::string& path) {
    // The folder keeps its trailing separator. A path without any separator has an empty folder,
    // and the whole path is its name.
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return path.substr(0, i);
    return std::string();
}

std::string ExtractFileName(const std::string& path) {
    return path.substr(ExtractFilePath(path).size());
}

std::string ExtractFileExt(const std::string& path) {
    // The search stops at the last separator, so a dot in the folder is never taken. "dir.d/file"
    // has no extension, while "a.tar.gz" has ".gz".
    for (size_t i = path.size(); i > 0; --i) {
        char c = path[i - 1];
        if (IsPathSeparator(c)) break;
        if (c == '.') return path.substr(i - 1);
    }
    return std::string();
}

// "a\r\nb\n" gives "a" and "b" with no trailing empty line, "a\n\nb" gives "a", "" and "b", and an
// empty text gives no lines.
StringList SplitLines(const std::string& text) {
    StringList lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace fs
