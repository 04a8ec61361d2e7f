/*
 * Keeps INI files as a list of parsed lines that still hold their raw text, so a save writes every
 * untouched line back byte for byte. The constructor reads and decodes the whole file, chooses the
 * line ending, and splits it into Line records. Reads go through FindSection, a lazily rebuilt map
 * from folded section names to their first header line, then scan that section's lines for the
 * key. Writes edit lines_ in place; they clear indexed_ whenever line positions or headers change
 * and set changed_ for Save. Each free function loads its own Document for one operation.
 */
#include "Profile.h"

#include "Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

namespace profile {
namespace {

// Folds ASCII letters only; bytes of multibyte UTF-8 characters are compared as they are.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Drops spaces and tabs only; CR and LF never reach here because the constructor splits on them.
std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

// Text after a NUL byte takes no part in parsing, though the raw line keeps it.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

using Kind = Document::Kind;
using Line = Document::Line;

// The form a name is looked up by: blanks around it dropped, ASCII letters folded,
// exactly as a name read from the file is stored and compared.
std::string Folded(const std::string& name) {
    std::string f = Trim(name);
    for (char& c : f)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return f;
}

// Blank lines and lines starting with ';' stay Kind::Other and are only carried through to Save.
Line ParseLine(std::string_view raw) {
    Line line;
    line.raw.assign(raw);
    const std::string_view t = TrimView(UpToNul(raw));
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        // The name runs to the last ']' of the line, so a name that holds brackets
        // itself ("Photos [EXIF]") reads back as it was written.
        size_t close = t.rfind(']');
        line.kind = Kind::Section;
        // With no ']' at all, close is npos and close - 1 still reaches the end, so "[Photos"
        // names "Photos".
        line.name.assign(TrimView(t.substr(1, close == 0 ? std::string_view::npos : close - 1)));
        return line;
    }
    line.kind = Kind::Key;
    // A line without '=' is still a key, with an empty value; "=x" is a key with an empty name.
    size_t eq = t.find('=');
    line.name.assign(TrimView(t.substr(0, eq)));
    if (eq != std::string_view::npos) line.value.assign(TrimView(t.substr(eq + 1)));
    return line;
}

// Only a matching pair is removed: "'a\"" stays as it is, and a lone quote (size 1) is kept.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

Document::Document(std::string file, NoMark noMark) : file_(std::move(file)) {
    std::string bytes;
    plat::ReadWholeFile(file_, bytes);
    // DecodeText records the encoding it found, which Save writes back in.
    const std::string text = plat::DecodeText(bytes, noMark == NoMark::Utf8IfValid, &encoding_);
    // The first CRLF anywhere makes the whole file CRLF; an empty file or one with a single line
    // gets the system's ending, CRLF where the path delimiter is a backslash.
    eol_ = text.find("\r\n") != std::string::npos ? "\r\n"
           : text.find('\n') != std::string::npos ? "\n"
                                                   : (plat::PathDelim() == '\\' ? "\r\n" : "\n");
    const std::string_view view(text);
    size_t start = 0;
    while (start < view.size()) {
        // A lone CR also ends a line; a CRLF pair is consumed as one ending below.
        size_t end = view.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            // A file ending in a line break yields no empty last line, since the loop stops when
            // start reaches the end.
            lines_.push_back(ParseLine(view.substr(start)));
            break;
        }
        lines_.push_back(ParseLine(view.substr(start, end - start)));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

void Document::Save() {
    // An unchanged document is never written, so reads never touch the file.
    if (!changed_) return;
    std::string text;
    for (const Line& l : lines_) {
        text += l.raw;
        text += eol_;
    }
    std::string bytes;
    // A character the file's encoding cannot hold turns the file into UTF-8 with a
    // byte order mark rather than into a question mark.
    if (!plat::EncodeText(text, encoding_, bytes)) {
        encoding_ = plat::TextEncoding::Utf8Bom;
        plat::EncodeText(text, encoding_, bytes);
    }
    std::string error;
    // On a throw changed_ stays true, so a later Save tries again.
    if (!plat::WriteFileAtomic(file_, bytes, error)) throw WriteError(error);
    changed_ = false;
}

// emplace keeps the first entry for a folded name, so duplicate sections answer with the first
// one.
void Document::Reindex() const {
    index_.clear();
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section) index_.emplace(Folded(lines_[i].name), i);
    indexed_ = true;
}

// Index of the first section line with this name; npos when absent.
size_t Document::FindSection(const std::string& section) const {
    if (!indexed_) Reindex();
    auto it = index_.find(Folded(section));
    return it == index_.end() ? std::string::npos : it->second;
}

// One past the last line of the section that starts at `head`.
size_t Document::SectionEnd(size_t head) const {
    size_t i = head + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

size_t Document::FindKey(size_t head, const std::string& key) const {
    const std::string folded = Folded(key);
    size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, folded)) return i;
    return std::string::npos;
}

std::string Document::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    size_t head = FindSection(section);
    // The read cut counts characters and never splits one.
    auto cut = [](const std::string& v) {
        return v.size() <= kMaxValueLength ? v : v.substr(0, plat::Utf8Prefix(v, kMaxValueLength));
    };
    if (head == std::string::npos) return cut(def);
    size_t k = FindKey(head, key);
    if (k == std::string::npos) return cut(def);
    // Trimming happens before unquoting, so `k = " a "` reads " a " with its blanks.
    return cut(Unquote(lines_[k].value));
}

std::string ReadBack(const std::string& value) {
    // Parsing "k=" + value applies the same trimming and NUL cut a stored line gets.
    const std::string v = Unquote(ParseLine("k=" + value).value);
    return v.size() <= kMaxValueLength ? v : v.substr(0, plat::Utf8Prefix(v, kMaxValueLength));
}

int Document::ReadInteger(const std::string& section, const std::string& key, int def) const {
    int v = 0;
    // A missing key reads as "", which ParseInteger rejects, giving def.
    return ParseInteger(ReadString(section, key, ""), v) ? v : def;
}

std::vector<std::string> Document::ReadSections() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Line& l : lines_)
        if (l.kind == Kind::Section && seen.insert(Folded(l.name)).second) names.push_back(l.name);
    return names;
}

std::vector<std::string> Document::ReadSectionKeys(const std::string& section) const {
    std::vector<std::string> keys;
    size_t head = FindSection(section);
    if (head == std::string::npos) return keys;
    size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key) keys.push_back(lines_[i].name);
    return keys;
}

bool Document::SectionExists(const std::string& section) const {
    return FindSection(section) != std::string::npos;
}

void Document::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    size_t head = FindSection(section);
    if (head == std::string::npos) {
        // A blank line separates the new section unless the file is empty or already ends in a
        // blank line.
        if (!lines_.empty() && !Trim(lines_.back().raw).empty()) lines_.push_back(Line{});
        lines_.push_back(ParseLine("[" + section + "]"));
        lines_.push_back(ParseLine(key + "=" + value));
        indexed_ = false;
        changed_ = true;
        return;
    }
    size_t k = FindKey(head, key);
    if (k != std::string::npos) {
        // The key keeps the spelling it has in the file. A line that would not change
        // is not written again: start-up rewrites every option, most of them unchanged.
        const std::string line = lines_[k].name + "=" + value;
        // The comparison is against the raw line, so "Key = v" differs from "Key=v" and is
        // rewritten once in the compact form, after which it compares equal.
        if (lines_[k].raw == line) return;
        lines_[k] = ParseLine(line);
        changed_ = true;
        return;
    }
    // Right after the section's last key: blank lines and the comments that introduce
    // the next section stay with that section.
    size_t at = head + 1;
    const size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key) at = i + 1;
    // The insert shifts every later header, which is why the index is dropped.
    lines_.insert(lines_.begin() + long(at), ParseLine(key + "=" + value));
    indexed_ = false;
    changed_ = true;
}

void Document::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void Document::EraseSection(const std::string& section) {
    size_t head = FindSection(section);
    if (head == std::string::npos) return;
    // The range runs to the next header, so comments and blank lines before that header are
    // removed with the section.
    lines_.erase(lines_.begin() + long(head), lines_.begin() + long(SectionEnd(head)));
    indexed_ = false;
    changed_ = true;
}

bool ParseInteger(const std::string& text, int& out) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    size_t i = 0;
    bool negative = false;
    // The sign comes before the prefix: "-0x10" gives -16.
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    int base = 10;
    if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is not a number.
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        // 99 marks a non-digit, which fails in every base; blanks inside the number fail this way
        // too.
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        if (d >= base) return false;
        v = v * base + d;
        // Hexadecimal may spell a negative 32-bit value (0xFFFFFFFF is -1).
        if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
    }
    if (base == 16 && !negative) {
        // "0xFFFFFFFF" is 4294967295 as uint32_t and -1 as int; "-0xFFFFFFFF" instead goes below
        // and fails the range check.
        out = int(uint32_t(v));
        return true;
    }
    if (negative) v = -v;
    // The loop's decimal limit of 2147483648 admits "-2147483648" as INT_MIN; "2147483648" without
    // a sign fails here.
    if (v > INT_MAX || v < INT_MIN) return false;
    out = int(v);
    return true;
}

std::string ReadString(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& def) {
    // Every free function reads the file afresh; nothing is kept between calls.
    return Document(file).ReadString(section, key, def);
}

int ReadInteger(const std::string& file, const std::string& section, const std::string& key,
                int def) {
    return Document(file).ReadInteger(section, key, def);
}

void WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value) {
    Document doc(file);
    doc.WriteString(section, key, value);
    // Save writes nothing when WriteString found the line unchanged.
    doc.Save();
}

void WriteInteger(const std::string& file, const std::string& section, const std::string& key,
                  int value) {
    WriteString(file, section, key, std::to_string(value));
}

std::vector<std::string> ReadSections(const std::string& file) {
    return Document(file).ReadSections();
}

std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section) {
    return Document(file).ReadSectionKeys(section);
}

bool SectionExists(const std::string& file, const std::string& section) {
    return Document(file).SectionExists(section);
}

void EraseSection(const std::string& file, const std::string& section) {
    Document doc(file);
    doc.EraseSection(section);
    doc.Save();
}

}  // namespace profile
