// A listing handed over in pieces, taken a line at a time.
#pragma once

#include <string>
#include <string_view>

namespace scribedrop {

// Splits the pieces of a listing into lines; a line split between two pieces is
// gathered first, and every other line is handed on where it lies in its piece.
class ListingLines {
public:
    // Calls take(line) for each whole line of `bytes`, without its LF; false as soon as
    // take says false.
    template <typename Take>
    bool Feed(std::string_view bytes, Take&& take) {
        for (;;) {
            const size_t nl = bytes.find('\n');
            if (nl == std::string_view::npos) break;
            bool taken;
            if (partial_.empty()) {
                taken = take(bytes.substr(0, nl));
            } else {
                partial_.append(bytes.data(), nl);
                line_.swap(partial_);
                partial_.clear();
                taken = take(std::string_view(line_));
            }
            bytes.remove_prefix(nl + 1);
            if (!taken) return false;
        }
        partial_.append(bytes.data(), bytes.size());
        return true;
    }

    // The listing has ended: its last line, when no line end followed it.
    template <typename Take>
    bool Finish(Take&& take) {
        if (partial_.empty()) return true;
        line_.swap(partial_);
        partial_.clear();
        return take(std::string_view(line_));
    }

private:
    std::string partial_, line_;
};

}  // namespace scribedrop
