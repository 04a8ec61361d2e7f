// INI files with the behaviour of the classic profile functions: names matched
// ignoring ASCII case, blanks around names and values dropped, one enclosing pair of
// quotes removed, reads cut at 2047 characters, the first of duplicate sections or
// keys answering reads.
//
// Texts are UTF-8 in memory. A file is read as UTF-8 when it starts with a UTF-8
// byte order mark, as UTF-16 LE when it starts with FF FE, and otherwise in the ANSI
// code page (on Linux: UTF-8 as it is). It is written back in the encoding it was
// read in; when it must hold a character that encoding cannot, it becomes UTF-8 with
// a byte order mark.
//
// A Document is one read and parse of a file: an operation that reads or writes many
// keys loads one, works on it, and saves it once. Nothing outlives the operation, so
// the next one sees the file as it is on disk. The free functions are one-key
// operations of their own.
#pragma once

#include "TextCodec.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace profile {

// A write the file system refused. what() names the file.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t kMaxValueLength = 2047;

// Parses an integer the way ReadInteger does: decimal, or hexadecimal after "0x"
// (either case) or "$"; false for a non-number.
bool ParseInteger(const std::string& text, int& out);

class Document {
public:
    // How a file without a byte order mark is read: in the ANSI code page, or (for
    // language files, which are shared between systems) as UTF-8 when it is valid
    // UTF-8 and in the ANSI code page otherwise.
    enum class NoMark { Ansi, Utf8IfValid };

    // Reads and parses the file; a missing or unreadable file is an empty document.
    explicit Document(std::string file, NoMark noMark = NoMark::Ansi);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // Section names in file order (each name once).
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::string> ReadSectionKeys(const std::string& section) const;
    bool SectionExists(const std::string& section) const;

    // Replaces the key's value in place, or adds the key after the last key of its
    // section, or appends the section to the end. An unchanged line is not a change.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Removes a section with all its keys.
    void EraseSection(const std::string& section);

    bool Changed() const { return changed_; }
    plat::TextEncoding Encoding() const { return encoding_; }
    // Writes the file whole when something changed. Throws WriteError.
    void Save();

    enum class Kind { Other, Section, Key };
    struct Line {
        std::string raw;
        Kind kind = Kind::Other;
        std::string name;   // section or key name, blanks around it dropped
        std::string value;  // key value, trimmed, quotes kept
    };

private:
    size_t FindSection(const std::string& section) const;
    size_t SectionEnd(size_t head) const;
    size_t FindKey(size_t head, const std::string& key) const;
    void Reindex() const;

    std::string file_;
    std::vector<Line> lines_;
    std::string eol_;
    plat::TextEncoding encoding_ = plat::TextEncoding::Ansi;
    bool changed_ = false;
    // First line of each section by its folded name; rebuilt after an edit, so that
    // a file of thousands of sections answers each lookup at once.
    mutable std::unordered_map<std::string, size_t> index_;
    mutable bool indexed_ = false;
};

// What ReadString gives back for a value WriteString stored, without a file: blanks
// around it dropped, one enclosing pair of quotes removed, the read's cut.
std::string ReadBack(const std::string& value);

std::string ReadString(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& def);
int ReadInteger(const std::string& file, const std::string& section, const std::string& key,
                int def);
// Writes one key and saves. Throws WriteError.
void WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value);
void WriteInteger(const std::string& file, const std::string& section, const std::string& key,
                  int value);
std::vector<std::string> ReadSections(const std::string& file);
std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section);
bool SectionExists(const std::string& file, const std::string& section);
// Removes a section with all its keys and saves. Throws WriteError.
void EraseSection(const std::string& file, const std::string& section);

}  // namespace profile
