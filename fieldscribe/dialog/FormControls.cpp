// The form model's controls and the order of the dialog's sorted lists.
#include "FormControls.h"

#include <algorithm>

namespace fs {

namespace {
// Punctuation and blanks, then digits, then letters, then the bytes above ASCII.
int Rank(unsigned char c) {
    // The character has already been folded to lower case. Blanks, control bytes and punctuation
    // such as '_' rank 0, so "__x__" sorts before "1a", and "1a" before "abc".
    if (c >= '0' && c <= '9') return 1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    if (c >= 0x80) return 3;
    return 0;
}
// Folds only ASCII letters; bytes of 0x80 and above stay as they are, so case is not ignored
// outside ASCII.
unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// The first differing folded byte decides, first by rank and then by byte value. When one string
// is a prefix of the other, the shorter comes first, so "ab" sorts before "abc" and "ab" against
// "AB" gives 0.
int Compare(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldLower((unsigned char)a[i]), y = FoldLower((unsigned char)b[i]);
        if (x == y) continue;
        const int rx = Rank(x), ry = Rank(y);
        if (rx != ry) return rx < ry ? -1 : 1;
        return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
}  // namespace

bool DialogListLess(const std::string& a, const std::string& b) { return Compare(a, b) < 0; }
bool DialogListEqual(const std::string& a, const std::string& b) { return Compare(a, b) == 0; }

void ControlModel::SetItems(const StringList& items) {
    Items = items;
    // A stable sort keeps names that differ only in ASCII case in the order the caller gave them.
    if (Sorted) std::stable_sort(Items.begin(), Items.end(), DialogListLess);
    // Clears the selection because an old index would point at a different item once the items are
    // replaced or reordered.
    ItemIndex = -1;
}

void ControlModel::ClearItems() {
    Items.clear();
    ItemIndex = -1;
}

std::string ControlModel::SelectedText() const {
    // Also guards against an index left past the end of the items, not only against -1.
    if (ItemIndex < 0 || size_t(ItemIndex) >= Items.size()) return std::string();
    return Items[size_t(ItemIndex)];
}

// Leaves `text` untouched when it returns false.
bool ControlModel::SelectedOrFirst(std::string& text) const {
    if (Items.empty()) return false;
    text = (ItemIndex >= 0 && size_t(ItemIndex) < Items.size()) ? Items[size_t(ItemIndex)]
                                                                 : Items.front();
    return true;
}

// A case-sensitive match, unlike DialogListEqual; when there are duplicates, the first one wins.
int ControlModel::IndexOfExact(const std::string& text) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i] == text) return int(i);
    return -1;
}

}  // namespace fs
