// Hashes taken over from the previous snapshot.
#include "PreviousSnapshot.h"

namespace scribedrop {

namespace {

// What a snapshot writes for a byte of a name that is not UTF-8 (U+FFFD).
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether `line` is `quick` with a "sha256" member before its closing brace: then it
// has every member the quick line has, byte for byte, and `hash` is the member's
// value (empty for null).
bool CompletesQuick(std::string_view line, std::string_view quick, std::string_view& hash) {
    if (quick.empty() || quick.back() != '}' || line.size() <= quick.size()) return false;
    const size_t open = quick.size() - 1;
    if (line.compare(0, open, quick.substr(0, open)) != 0) return false;
    constexpr std::string_view kMember = ",\"sha256\":";
    const std::string_view tail = line.substr(open);
    if (tail.substr(0, kMember.size()) != kMember || tail.back() != '}') return false;
    std::string_view value = tail.substr(kMember.size(), tail.size() - kMember.size() - 1);
    if (value == "null") {
        hash = std::string_view();
        return true;
    }
    if (value.size() < 3 || value.front() != '"' || value.back() != '"') return false;
    value = value.substr(1, value.size() - 2);
    for (const char c : value)
        if (!IsHexDigit(c)) return false;
    hash = value;
    return true;
}

}  // namespace

bool PreviousSnapshot::Open(const std::string& path, std::string& error) {
    path_ = path;
    return reader_.Open(path, error);
}

bool PreviousSnapshot::ReadOne(std::string& error) {
    if (ended_) return false;
    std::string_view line;
    if (!reader_.NextLine(line, error)) {
        ended_ = true;
        return false;
    }
    held_.emplace_back();
    held_.back().line.assign(line);
    return true;
}

bool PreviousSnapshot::Index(uint64_t index, std::string& error) {
    Held& h = At(index);
    if (h.parsed || h.taken) return true;
    std::string why;
    if (!ParseSnapshotLine(h.line, h.entry, why)) {
        error = path_ + ", line " + std::to_string(index + 1) + ": " + why;
        return false;
    }
    h.parsed = true;
    byPath_.try_emplace(h.entry.path, index);
    return true;
}

void PreviousSnapshot::Forget(uint64_t index) {
    const Held& h = At(index);
    if (!h.parsed || h.taken) return;
    const auto it = byPath_.find(h.entry.path);
    if (it != byPath_.end() && it->second == index) byPath_.erase(it);
}

void PreviousSnapshot::Take(uint64_t index) {
    Forget(index);
    At(index).taken = true;
    if (index >= cursor_) cursor_ = index + 1;
    Trim();
}

// Lines taken lie behind the place reached and go at once; a line never taken is of an
// entry gone from the tree, kept until the window has passed it.
void PreviousSnapshot::Trim() {
    while (!held_.empty() && first_ < cursor_ && (held_.front().taken || first_ + kWindow < cursor_)) {
        Forget(first_);
        held_.pop_front();
        ++first_;
    }
    if (indexed_ < first_) indexed_ = first_;
}

bool PreviousSnapshot::HashOf(std::string_view quick, std::string& hash, std::string& error) {
    hash.clear();
    const bool lossy = quick.find(kReplacement) != std::string_view::npos;
    // In step: the line at the cursor is the entry's, with its hash.
    if (cursor_ == ReadEnd() && !ReadOne(error) && !error.empty()) return false;
    if (cursor_ < ReadEnd()) {
        const Held& h = At(cursor_);
        std::string_view value;
        if (!h.taken && CompletesQuick(h.line, quick, value)) {
            const bool any = !value.empty() && !lossy;
            if (any) hash.assign(value);
            Take(cursor_);
            return any;
        }
    }
    // Apart: the lines held by path, read on as far as the window reaches.
    SnapshotEntry now;
    std::string why;
    if (lossy || !ParseSnapshotLine(quick, now, why) || now.modified.empty()) return false;
    for (;;) {
        for (; indexed_ < ReadEnd(); ++indexed_)
            if (!Index(indexed_, error)) return false;
        if (const auto it = byPath_.find(now.path); it != byPath_.end()) {
            const uint64_t index = it->second;
            const SnapshotEntry& before = At(index).entry;
            const bool same = before.type == now.type && before.size == now.size &&
                              before.modified == now.modified && !before.sha256.empty();
            if (same) hash = before.sha256;
            Take(index);
            return same;
        }
        if (ReadEnd() >= cursor_ + kWindow || !ReadOne(error)) return false;
    }
}

}  // namespace scribedrop
