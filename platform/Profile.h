// INI files with the behaviour of the classic profile functions: names matched
// ignoring ASCII case, blanks around values dropped, one enclosing pair of quotes
// removed, reads cut at 2047 characters, the first of duplicate sections or keys
// answering reads, nothing cached. Every write rewrites the whole file atomically.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace profile {

// A write the file system refused. what() names the file.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t kMaxValueLength = 2047;

std::string ReadString(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& def);
// Decimal, or hexadecimal after "0x" (either case) or "$"; anything else gives `def`.
int ReadInteger(const std::string& file, const std::string& section, const std::string& key,
                int def);
// Parses an integer the way ReadInteger does; false for a non-number.
bool ParseInteger(const std::string& text, int& out);

// Replaces the key's value in place, or appends the key to its section, or
// appends the section to the end of the file. Throws WriteError.
void WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value);
void WriteInteger(const std::string& file, const std::string& section, const std::string& key,
                  int value);

// Section names in file order (each name once).
std::vector<std::string> ReadSections(const std::string& file);
// Key names of a section in file order.
std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section);
bool SectionExists(const std::string& file, const std::string& section);
// Removes a section with all its keys. Throws WriteError.
void EraseSection(const std::string& file, const std::string& section);

}  // namespace profile
