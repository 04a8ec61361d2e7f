#include "ProgressLine.h"

#include "Platform.h"

#include <chrono>
#include <cmath>
#include <iterator>

namespace scribedrop {
namespace {

// Columns of a line when the terminal does not tell its width.
constexpr size_t kUsualColumns = 80;
// A folder shows when at least this many columns are left for it: fewer would show
// too little of it to tell.
constexpr size_t kLeastFolderRoom = 12;
constexpr std::string_view kIn = " in ";
constexpr std::string_view kEllipsis = "...";

// The length of the valid UTF-8 character at the start of `s` (a shortest form, no
// surrogate, at most U+10FFFF); 0 when there is none there.
size_t Utf8CharLength(std::string_view s, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Columns a showable text takes: one for each ASCII character, two for any other, so
// that a wide character never makes the line wrap.
size_t Width(std::string_view shown) {
    size_t columns = 0;
    for (unsigned char c : shown)
        if (c < 0x80)
            columns += 1;
        else if (c >= 0xC0)  // the lead byte of a character
            columns += 2;
    return columns;
}

// The end of a showable text that takes at most `room` columns, whole characters only.
std::string_view TailWithin(std::string_view shown, size_t room) {
    size_t start = shown.size(), columns = 0;
    while (start > 0) {
        size_t lead = start - 1;
        while (lead > 0 && (static_cast<unsigned char>(shown[lead]) & 0xC0) == 0x80) --lead;
        const size_t width = static_cast<unsigned char>(shown[lead]) < 0x80 ? 1 : 2;
        if (columns + width > room) break;
        columns += width;
        start = lead;
    }
    return shown.substr(start);
}

// The folder an entry is in; a folder entry is its own folder.
std::string_view FolderOf(std::string_view path) {
    const char d = plat::PathDelim();
    if (!path.empty() && path.back() == d) return path;
    const size_t last = path.rfind(d);
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

}  // namespace

std::string ReadableSize(uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    size_t unit = 0;
    double value = double(bytes);
    while (value >= 1024 && unit + 1 < std::size(kUnits)) value /= 1024, ++unit;
    // Tenths as shown: 1023.96 KiB is 1.0 MiB, never "1024.0 KiB".
    uint64_t tenths = uint64_t(std::llround(value * 10));
    if (tenths >= 10240 && unit + 1 < std::size(kUnits)) tenths = uint64_t(std::llround(value * 10 / 1024)), ++unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

std::string ShowableName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            shown += c < 0x20 || c == 0x7F ? '?' : char(c);
            ++i;
            continue;
        }
        uint32_t code = 0;
        const size_t length = Utf8CharLength(name.substr(i), code);
        if (length == 0) {  // a byte of no character: one '?' each
            shown += '?';
            ++i;
            continue;
        }
        // The C1 controls (U+0080 to U+009F) act like the C0 ones on many terminals.
        if (code <= 0x9F)
            shown += '?';
        else
            shown.append(name.substr(i, length));
        i += length;
    }
    return shown;
}

std::string ProgressText(uint64_t entries, uint64_t millis, uint64_t bytes, std::string_view folder,
                         size_t columns) {
    // The last column stays free: writing there makes some terminals wrap.
    const size_t width = (columns == 0 ? kUsualColumns : columns) - 1;
    const uint64_t rate = millis == 0 ? 0 : entries * 1000 / millis;
    std::string line = std::to_string(entries) + (entries == 1 ? " entry, " : " entries, ") +
                       std::to_string(rate) + "/s" +
                       (bytes == kBytesNotCounted ? std::string() : ", " + ReadableSize(bytes));
    if (line.size() >= width) return line.substr(0, width);
    const std::string shown = ShowableName(folder);
    if (shown.empty() || width - line.size() < kIn.size() + kLeastFolderRoom) return line;
    line += kIn;
    const size_t room = width - line.size();
    if (Width(shown) <= room) return line + shown;
    line += kEllipsis;
    line += TailWithin(shown, room - kEllipsis.size());
    return line;
}

uint64_t MonotonicMillis() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ProgressLine::ProgressLine(ProgressScreen& screen, std::function<uint64_t()> clock, bool countBytes)
    : screen_(screen), clock_(std::move(clock)), start_(clock_()), last_(start_), countBytes_(countBytes) {}

ProgressLine::~ProgressLine() { Finish(); }

bool ProgressLine::Count(uint64_t size) {
    if (finished_) return false;
    if (pending_) ++listed_, bytes_ += pendingSize_;
    pending_ = true;
    pendingSize_ = size;
    const uint64_t now = clock_();
    if (now - last_ < kInterval) return false;
    last_ = now;
    return true;
}

void ProgressLine::Show(std::string_view path) {
    screen_.Show(ProgressText(listed_, last_ - start_, countBytes_ ? bytes_ : kBytesNotCounted, FolderOf(path),
                             screen_.Columns()));
    shown_ = true;
}

void ProgressLine::Finish() {
    if (finished_) return;
    finished_ = true;
    if (shown_) screen_.Clear();
}

}  // namespace scribedrop
