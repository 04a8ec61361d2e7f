// The percent codes of the template language: which templates take each, and the one
// reading of a text's codes that both the expander and the checker use.
#pragma once

#include <cstdint>
#include <string_view>

namespace fs {

// Which percent codes a template may use: entry templates, header and footer, or the
// divider and additional text.
enum class CodeSet : uint8_t { Entry, HeaderFooter, Plain };

namespace codes {

constexpr uint8_t kEntry = 1u << unsigned(CodeSet::Entry);
constexpr uint8_t kHeaderFooter = 1u << unsigned(CodeSet::HeaderFooter);
constexpr uint8_t kPlain = 1u << unsigned(CodeSet::Plain);
constexpr uint8_t kEvery = kEntry | kHeaderFooter | kPlain;

struct PercentCode {
    char code;
    uint8_t sets;
};

// Every code and the templates that take it. Anywhere else a % and the character after
// it are dropped.
constexpr PercentCode kPercentCodes[] = {
    {'P', kEntry | kHeaderFooter},  // the source folder; in a header, the first folder
    {'p', kEntry},                  // the source folder's short form
    {'N', kEntry},                  // the entry's name below the source folder
    {'n', kEntry},                  // that name's short form
    {'M', kEntry},                  // the name's last part
    {'D', kEntry | kHeaderFooter},  // the name's folder part; in a header, the target
    {'O', kEntry | kHeaderFooter},  // the last part (the target's name) without extension
    {'E', kEntry},                  // the extension
    {'I', kEntry},                  // the entry's index
    {'#', kEntry},                  // the item separator ';' as text
    {'T', kEvery},                  // a tab
    {'L', kEvery},                  // a line break
    {'%', kEvery},                  // the percent sign
    {' ', kEvery},                  // a blank
};

constexpr bool Takes(CodeSet set, char code) {
    for (const PercentCode& c : kPercentCodes)
        if (c.code == code) return (c.sets & (1u << unsigned(set))) != 0;
    return false;
}

// What a code writes whatever the entry: tab, line break, percent sign, blank; null
// for a code whose text the expander gives.
constexpr const char* FixedText(char code) {
    switch (code) {
        case 'T': return "\t";
        case 'L': return "\r\n";
        case '%': return "%";
        case ' ': return " ";
        default: return nullptr;
    }
}

// The one reading of a text's percent codes. `handler` gets Char(c) for each byte of
// literal text, Fixed(text) for a code FixedText knows, Code(c, at) for any other
// character after a % (at: where its % is), and TrailingPercent() for a % that ends
// the text, which writes nothing.
template <typename Handler>
inline void Read(std::string_view text, Handler& handler) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            handler.Char(c);
            continue;
        }
        if (++i == text.size()) {
            handler.TrailingPercent();
            break;
        }
        if (const char* fixed = FixedText(text[i]))
            handler.Fixed(fixed);
        else
            handler.Code(text[i], i - 1);
    }
}

}  // namespace codes
}  // namespace fs
