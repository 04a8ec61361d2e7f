// The order of the settings dialog's lists, shared by the catalogue and the scheme store.
#include "SortIgnoringCase.h"

#include <algorithm>

namespace fs {

namespace {
unsigned char FoldUpper(char c) {
    return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : (unsigned char)c;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldUpper(a[i]), y = FoldUpper(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}
}  // namespace

// The same order as the platform's directory listings, so lists built from file
// names and lists built from section names agree.
void SortIgnoringCase(StringList& list) {
    std::stable_sort(list.begin(), list.end(), LessIgnoringCase);
}

}  // namespace fs
