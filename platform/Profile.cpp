#include "Profile.h"

#include "Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace profile {
namespace {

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

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string UpToNul(std::string s) {
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

enum class Kind { Other, Section, Key };

struct Line {
    std::string raw;
    Kind kind = Kind::Other;
    std::string name;   // section or key name
    std::string value;  // key value, trimmed, quotes kept
};

struct Document {
    std::vector<Line> lines;
    std::string eol;
};

Line ParseLine(const std::string& raw) {
    Line line;
    line.raw = raw;
    std::string t = Trim(UpToNul(raw));
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        size_t close = t.find(']');
        line.kind = Kind::Section;
        line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    line.kind = Kind::Key;
    size_t eq = t.find('=');
    line.name = Trim(t.substr(0, eq));
    if (eq != std::string::npos) line.value = Trim(t.substr(eq + 1));
    return line;
}

Document Load(const std::string& file) {
    Document doc;
    std::string text;
    plat::ReadWholeFile(file, text);
    doc.eol = text.find("\r\n") != std::string::npos ? "\r\n"
              : text.find('\n') != std::string::npos ? "\n"
                                                      : (plat::PathDelim() == '\\' ? "\r\n" : "\n");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            doc.lines.push_back(ParseLine(text.substr(start)));
            break;
        }
        doc.lines.push_back(ParseLine(text.substr(start, end - start)));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return doc;
}

void Save(const std::string& file, const Document& doc) {
    std::string out;
    for (const Line& l : doc.lines) {
        out += l.raw;
        out += doc.eol;
    }
    std::string error;
    if (!plat::WriteFileAtomic(file, out, error)) throw WriteError(error);
}

// Index of the first section line with this name; npos when absent.
size_t FindSection(const Document& doc, const std::string& section) {
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Kind::Section && SameName(doc.lines[i].name, section)) return i;
    return std::string::npos;
}

// One past the last line of the section that starts at `head`.
size_t SectionEnd(const Document& doc, size_t head) {
    size_t i = head + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Kind::Section) ++i;
    return i;
}

size_t FindKey(const Document& doc, size_t head, const std::string& key) {
    size_t end = SectionEnd(doc, head);
    for (size_t i = head + 1; i < end; ++i)
        if (doc.lines[i].kind == Kind::Key && SameName(doc.lines[i].name, key)) return i;
    return std::string::npos;
}

std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::string ReadString(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& def) {
    Document doc = Load(file);
    size_t head = FindSection(doc, section);
    if (head == std::string::npos) return def.substr(0, kMaxValueLength);
    size_t k = FindKey(doc, head, key);
    if (k == std::string::npos) return def.substr(0, kMaxValueLength);
    return Unquote(doc.lines[k].value).substr(0, kMaxValueLength);
}

bool ParseInteger(const std::string& text, int& out) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    int base = 10;
    if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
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
        out = int(uint32_t(v));
        return true;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    out = int(v);
    return true;
}

int ReadInteger(const std::string& file, const std::string& section, const std::string& key,
                int def) {
    int v = 0;
    return ParseInteger(ReadString(file, section, key, ""), v) ? v : def;
}

void WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value) {
    Document doc = Load(file);
    size_t head = FindSection(doc, section);
    if (head == std::string::npos) {
        if (!doc.lines.empty() && !Trim(doc.lines.back().raw).empty()) doc.lines.push_back(Line{});
        doc.lines.push_back(ParseLine("[" + section + "]"));
        doc.lines.push_back(ParseLine(key + "=" + value));
        Save(file, doc);
        return;
    }
    size_t k = FindKey(doc, head, key);
    if (k != std::string::npos) {
        // The key keeps the spelling it has in the file. A line that would not change
        // is not written again: start-up rewrites every option, most of them unchanged.
        const std::string line = doc.lines[k].name + "=" + value;
        if (doc.lines[k].raw == line) return;
        doc.lines[k] = ParseLine(line);
        Save(file, doc);
        return;
    }
    // After the last non-blank line of the section, so blank separators stay put.
    size_t at = SectionEnd(doc, head);
    while (at > head + 1 && Trim(doc.lines[at - 1].raw).empty()) --at;
    doc.lines.insert(doc.lines.begin() + long(at), ParseLine(key + "=" + value));
    Save(file, doc);
}

void WriteInteger(const std::string& file, const std::string& section, const std::string& key,
                  int value) {
    WriteString(file, section, key, std::to_string(value));
}

std::vector<std::string> ReadSections(const std::string& file) {
    Document doc = Load(file);
    std::vector<std::string> names;
    for (const Line& l : doc.lines) {
        if (l.kind != Kind::Section) continue;
        bool seen = false;
        for (const std::string& n : names) seen = seen || SameName(n, l.name);
        if (!seen) names.push_back(l.name);
    }
    return names;
}

std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section) {
    Document doc = Load(file);
    std::vector<std::string> keys;
    size_t head = FindSection(doc, section);
    if (head == std::string::npos) return keys;
    size_t end = SectionEnd(doc, head);
    for (size_t i = head + 1; i < end; ++i)
        if (doc.lines[i].kind == Kind::Key) keys.push_back(doc.lines[i].name);
    return keys;
}

bool SectionExists(const std::string& file, const std::string& section) {
    return FindSection(Load(file), section) != std::string::npos;
}

void EraseSection(const std::string& file, const std::string& section) {
    Document doc = Load(file);
    size_t head = FindSection(doc, section);
    if (head == std::string::npos) return;
    doc.lines.erase(doc.lines.begin() + long(head), doc.lines.begin() + long(SectionEnd(doc, head)));
    Save(file, doc);
}

}  // namespace profile
