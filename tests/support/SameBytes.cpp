#include "SameBytes.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace fstest {
namespace {

constexpr size_t kAround = 24;  // bytes shown on each side of the first difference

// Printable ASCII as it is, everything else as a C escape, so CR LF, NULs, byte order
// marks and UTF-8 show what they are.
std::string Escaped(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                if (c >= 0x20 && c < 0x7F) {
                    out += char(c);
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                }
        }
    }
    return out;
}

// The bytes before `at` and from `at` on, at most kAround of each, the two parts
// quoted apart so the eye finds the difference.
std::string Around(std::string_view bytes, size_t at) {
    const size_t from = at > kAround ? at - kAround : 0;
    const std::string_view before = bytes.substr(from, at - from);
    const std::string_view after = at < bytes.size() ? bytes.substr(at, kAround) : std::string_view();
    std::string out = from > 0 ? "..." : "";
    out += '"' + Escaped(before) + "\" | \"" + Escaped(after) + '"';
    if (at + kAround < bytes.size()) out += "...";
    if (at >= bytes.size()) out += " (the end)";
    return out;
}

}  // namespace

::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    const size_t common = std::min(expected.size(), actual.size());
    const size_t at = size_t(std::mismatch(expected.begin(), expected.begin() + common, actual.begin()).first -
                             expected.begin());
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected " << expected.size() << " bytes, got " << actual.size()
            << "; the first difference is at offset " << at;
    if (expected.find('\n') != std::string_view::npos)
        failure << " (line " << std::count(expected.begin(), expected.begin() + at, '\n') + 1 << ")";
    return failure << "\n"
           << "  expected: " << Around(expected, at) << "\n"
           << "  actual:   " << Around(actual, at);
}

}  // namespace fstest
