// FitPath: a long path shortened in its middle.
#include "PathFit.h"

#include <vector>

namespace fs {

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";  // "…"

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string FitPath(const std::string& path, int width, const TextWidth& measure) {
    if (measure(path) <= width) return path;

    // The head: through the separator that ends the first folder ("/tmp/", "C:\",
    // "\\server\"); empty when there is no such separator before the last folder.
    size_t head = 0;
    {
        size_t i = 0;
        while (i < path.size() && IsSeparator(path[i])) ++i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        if (i < path.size()) head = i + 1;
    }
    // Where a tail may start: at every separator after the head, the last one latest
    // (a trailing separator belongs to the last folder).
    size_t end = path.size();
    while (end > head && IsSeparator(path[end - 1])) --end;
    std::vector<size_t> starts;
    for (size_t i = head; i < end; ++i)
        if (IsSeparator(path[i])) starts.push_back(i);

    // The longest tail of whole folders that fits, with the head if it can stay.
    for (const std::string& before : {path.substr(0, head) + kEllipsis, std::string(kEllipsis)}) {
        for (size_t start : starts) {
            const std::string candidate = before + path.substr(start);
            if (measure(candidate) <= width) return candidate;
        }
    }
    // The last folder alone is too long: its end, cut at a character's start.
    for (size_t start = starts.empty() ? 0 : starts.back(); start < path.size(); ++start) {
        if (IsContinuation(path[start])) continue;
        const std::string candidate = kEllipsis + path.substr(start);
        if (measure(candidate) <= width) return candidate;
    }
    return kEllipsis;
}

}  // namespace fs
