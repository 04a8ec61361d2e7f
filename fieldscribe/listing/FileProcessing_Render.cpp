// Per-entry rendering: which scheme templates make up a line, in which order, with
// which divider, and when a line counts as empty.
#include "FileProcessing.h"

#include "Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fs {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The template a file-line letter stands for; nullptr for any other letter.
const std::string* FilePartTemplate(const TSchema& s, char letter) {
    switch (letter) {
        case 'b': return &s.Before;
        case 'c': return &s.Name;
        case 'd': return &s.Between;
        case 'e': return &s.WdxInfo;
        case 'f': return &s.After;
        default: return nullptr;
    }
}

}  // namespace

bool TFileProcess::PassesExtensionFilter() const {
    const std::string ext = UpperAscii(ExtractFileExt(Prop.FileName));
    const std::string& list = Scheme->ExtensionList;
    if (!list.empty() && list.find('|') == std::string::npos)
        return UpperAscii("." + list) == ext;
    for (const std::string& item : SplitText('|', list))
        if (UpperAscii("." + item) == ext) return true;
    return false;
}

std::string TFileProcess::RenderEntry(bool folderMode, bool divider, PluginTable& table, bool& skip,
                                      bool& error) {
    skip = false;
    error = false;
    if (UsesLetter('i') && !PassesExtensionFilter()) {
        skip = true;
        return std::string();
    }
    const TSchema& s = *Scheme;
    // One engine for every entry of the run: it parses each template once.
    TOneLine& one = EntryLine;
    std::string line;
    int rendered = 0, empty = 0;
    for (char ch : s.Use) {
        const char letter = Lower(ch);
        Prop.StrReplace = s.StrReplace;
        Prop.StrReplaceValue = s.StrReplaceValue;
        const std::string* templ = nullptr;
        if (!folderMode) {
            templ = FilePartTemplate(s, letter);
            // The divider stays in the line even when its part is dropped below.
            if (templ && letter != 'b' && divider) {
                one.SetTemplate(s.Divider);
                AppendCut(line, one.RenderPlainText(), kLineCapacity);
            }
        } else if (letter == 'k') {
            templ = &s.DirectoryText;
        }
        if (!templ) continue;
        ++rendered;
        bool allFieldsEmpty = false;
        one.SetTemplate(*templ);
        std::string part = one.RenderLine(Prop, s.MaxRight, table, folderMode, allFieldsEmpty);
        CutInPlace(part, kPartCapacity);
        if (allFieldsEmpty) ++empty;
        if (allFieldsEmpty && templ->find("/IFE/") != std::string::npos) continue;
        if (line.empty() && part.size() <= kLineCapacity)
            line = std::move(part);  // the usual line of one part: no copy
        else
            AppendCut(line, part, kLineCapacity);
    }
    if (rendered == empty) {
        skip = s.DoNotWriteEmpty != 0;
        error = s.SaveErrorLog != 0;
    }
    return line;
}

std::string TFileProcess::HeaderOrFooter(char letter, const std::string& templ,
                                         const std::string& srcPath, const std::string& target) {
    if (!UsesLetter(letter)) return "-1";
    TOneLine one;
    std::string text;
    const char upper = char(letter - 'a' + 'A');
    for (char ch : Scheme->Use) {
        if (ch != letter && ch != upper) continue;
        one.SetTemplate(templ);
        AppendCut(text, one.RenderHeaderText(srcPath, target), kPartCapacity);
    }
    return text;
}

std::string TFileProcess::RenderHeader(const std::string& srcPath, const std::string& target) {
    return HeaderOrFooter('a', Scheme->Header, srcPath, target);
}

std::string TFileProcess::RenderFooter(const std::string& srcPath, const std::string& target) {
    return HeaderOrFooter('g', Scheme->Footer, srcPath, target);
}

std::string TFileProcess::RenderDivider() {
    TOneLine one;
    one.SetTemplate(Scheme->Divider);
    return one.RenderPlainText();
}

std::string TFileProcess::RenderAdditionalText() {
    if (Scheme->Divider.empty()) return std::string();
    TOneLine one;
    one.SetTemplate(Scheme->AdditionalText);
    return one.RenderPlainText();
}

std::string TFileProcess::RenderAddListEntry(const std::string& subPath, const std::string& srcPath,
                                             const std::string& entry, int32_t number,
                                             PluginTable& table, bool divider, bool folderLines,
                                             bool& skip, bool& error) {
    Prop.SubPath = subPath;
    Prop.SrcPath = srcPath;
    Prop.FileName = entry;
    Prop.FileIndex = number;
    Prop.PluginCount = int32_t(table.size());
    skip = false;
    error = false;
    const bool isFolder = !entry.empty() && entry.back() == plat::PathDelim();
    if (isFolder && !folderLines) return std::string();
    std::string line = RenderEntry(isFolder, divider, table, skip, error);
    CutInPlace(line, kListingLineCapacity);
    return line;
}

void TFileProcess::WriteHeader(std::string& listing, const std::string& srcPath,
                               const std::string& target) {
    const std::string header = Cut(RenderHeader(srcPath, target), kListingLineCapacity);
    if (header != "-1") WriteText(header, listing, true);
}

void TFileProcess::WriteFooter(std::string& listing, const std::string& srcPath,
                               const std::string& target) {
    const std::string footer = Cut(RenderFooter(srcPath, target), kListingLineCapacity);
    if (footer != "-1") WriteText(footer, listing, false);
}

ListingReserve::ListingReserve(const char* addList, const TFileProcess& run) {
    for (const char* p = addList; p && *p; ++entries_) {
        const size_t n = std::strlen(p);
        nameBytes_ += n;
        p += n + 1;
    }
    const TSchema& s = *run.Scheme;
    if (s.AddCounter && (s.CounterPos == 1 || s.CounterPos == 2)) {
        // The number (as wide as the count of lines, at least the width asked for, which
        // a wrong setting may make huge: the estimate stays modest) and its separator.
        size_t digits = 1;
        for (size_t n = entries_ + 2; n >= 10; n /= 10) ++digits;
        const size_t width = s.CounterLength > 0 ? std::min<size_t>(size_t(s.CounterLength), 64) : 0;
        perLineExtra_ = std::max(digits, width) + 1 + std::min<size_t>(s.Divider.size(), 64);
    }
}

void ListingReserve::Start(std::string& listing) const {
    listing.reserve(nameBytes_ + entries_ * 2 + 4096);
    plat::PreferLargePages(listing.data(), listing.capacity());
}

void ListingReserve::Estimate(std::string& listing) {
    estimated_ = true;
    if (done_ == 0) return;
    const size_t written = listing.size();
    const size_t restEntries = entries_ > done_ ? entries_ - done_ : 0;
    const size_t restBytes = nameBytes_ > doneBytes_ ? nameBytes_ - doneBytes_ : 0;
    // Lines grow with the entry count and with the names' length: the larger guess, a
    // tenth more for good measure.
    const double byEntry = double(written) / double(done_) * double(restEntries);
    const double byName = doneBytes_ ? double(written) / double(doneBytes_) * double(restBytes) : 0.0;
    const double rest = std::max(byEntry, byName) * 1.1;
    const size_t wanted = written + size_t(rest) + (entries_ + 2) * perLineExtra_ + 4096;
    if (wanted <= listing.capacity()) return;
    listing.reserve(wanted);
    plat::PreferLargePages(listing.data(), listing.capacity());
}

namespace {

// Lines end at CR LF, LF or a lone CR, as SplitLines splits them; a last line without
// an end is a line too. The same lines are found forwards (to count them) and
// backwards (to move them), so the post-pass keeps no table of lines: a CR LF pair is
// one end read from either side.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

struct LineCount {
    size_t lines = 0;
    size_t endBytes = 0;  // bytes of all the line ends
};

LineCount CountLines(const char* text, size_t size) {
    LineCount n;
    for (size_t start = 0; start < size;) {
        // Two memchr calls per line: find_first_of asks memchr once per byte.
        const void* lf = std::memchr(text + start, '\n', size - start);
        const size_t limit = lf ? size_t(static_cast<const char*>(lf) - text) : size;
        const void* cr = std::memchr(text + start, '\r', limit - start);
        const size_t end = cr ? size_t(static_cast<const char*>(cr) - text) : limit;
        ++n.lines;
        if (end == size) break;
        start = end + 1;
        if (text[end] == '\r' && start < size && text[start] == '\n') ++start;
        n.endBytes += start - end;
    }
    return n;
}

// The line that ends at `pos` (its end included): where its text starts and how long
// the text is, without the end.
void LineBefore(const char* text, size_t pos, bool hasEnd, size_t& from, size_t& length) {
    size_t to = pos;
    if (hasEnd) to -= (pos >= 2 && text[pos - 1] == '\n' && text[pos - 2] == '\r') ? 2 : 1;
    // The line starts after the last CR or LF before its text: eight bytes at a time
    // while none of them is one, then byte by byte.
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    auto holds = [](uint64_t word, uint64_t pattern) {
        const uint64_t x = word ^ pattern;
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    from = to;
    while (from >= 8) {
        uint64_t word;
        std::memcpy(&word, text + from - 8, 8);
        if (holds(word, kOnes * '\r') || holds(word, kOnes * '\n')) break;
        from -= 8;
    }
    while (from > 0 && !IsLineEnd(text[from - 1])) --from;
    length = to - from;
}

}  // namespace

void ApplyPostPass(TFileProcess& run, std::string& listing) {
    if (listing.empty()) return;
    const size_t size = listing.size();
    const LineCount count = CountLines(listing.data(), size);
    const size_t lineCount = count.lines;
    const bool lastHasEnd = IsLineEnd(listing[size - 1]);

    const TSchema& s = *run.Scheme;
    const bool counter = s.AddCounter && (s.CounterPos == 1 || s.CounterPos == 2);
    std::string sep;
    if (counter) {
        sep = run.RenderDivider();
        if (sep.empty()) sep = " ";
    }
    const bool atFront = s.CounterPos == 1;
    // No padding at a width of 0 or less; a huge width pads no wider than a listing line
    // may be, so a typo in the box never asks for gigabytes per line.
    const size_t width = s.CounterLength <= 0
                             ? 0
                             : std::min(size_t(s.CounterLength), TFileProcess::kListingLineCapacity);
    const bool interval = run.UsesLetter('j');
    const std::string extra = interval ? run.RenderAdditionalText() : std::string();
    const long every = s.IntervalNbr;
    auto digits = [](size_t i) {
        size_t n = 1;
        for (; i >= 10; i /= 10) ++n;
        return n;
    };
    std::string n;  // one buffer for every line's number
    auto number = [width, &n](size_t i) -> const std::string& {
        char d[24];
        size_t k = 0;
        do {
            d[k++] = char('0' + i % 10);
            i /= 10;
        } while (i != 0);
        n.assign(width > k ? width - k : 0, '0');
        while (k > 0) n += d[--k];
        return n;
    };
    // Which lines get the additional text in front, as the forward count decides.
    std::vector<bool> extraAt(interval ? lineCount : 0);
    long c = 0;
    for (size_t i = 0; i < extraAt.size(); ++i) {
        if (c == every) {
            extraAt[i] = true;
            c = 0;
        }
        ++c;
    }
    // Every line ends with CR LF afterwards.
    size_t total = size - count.endBytes + 2 * lineCount;
    for (size_t i = 0; i < lineCount; ++i) {
        if (counter) total += std::max(width, digits(i)) + sep.size();
        if (interval && extraAt[i]) total += extra.size();
    }
    // Every line moves towards the end or stays (its prefix and end only add bytes), so
    // filling from the back never overwrites a line not yet moved.
    listing.resize(total);
    char* const text = &listing[0];
    auto put = [text](size_t at, const char* bytes, size_t count) {
        std::memcpy(text + at, bytes, count);
    };
    size_t w = total;
    size_t pos = size;  // the unread part of the old listing ends here
    for (size_t i = lineCount; i-- > 0;) {
        size_t from = 0, length = 0;
        LineBefore(text, pos, i + 1 < lineCount || lastHasEnd, from, length);
        pos = from;
        if (counter) number(i);
        w -= 2;
        put(w, "\r\n", 2);
        if (counter && !atFront) {
            w -= n.size();
            put(w, n.data(), n.size());
            w -= sep.size();
            put(w, sep.data(), sep.size());
        }
        w -= length;
        std::memmove(text + w, text + from, length);
        if (counter && atFront) {
            w -= sep.size();
            put(w, sep.data(), sep.size());
            w -= n.size();
            put(w, n.data(), n.size());
        }
        if (interval && extraAt[i]) {
            w -= extra.size();
            put(w, extra.data(), extra.size());
        }
    }
}

}  // namespace fs
