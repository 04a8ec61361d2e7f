// Per-entry rendering: which scheme templates make up a line, in which order, with
// which divider, and when a line counts as empty.
#include "FileProcessing.h"

#include "Platform.h"

#include <algorithm>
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
    TOneLine one;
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
        std::string part =
            Cut(one.RenderLine(Prop, s.MaxRight, table, folderMode, allFieldsEmpty), kPartCapacity);
        if (allFieldsEmpty) ++empty;
        if (!(allFieldsEmpty && templ->find("/IFE/") != std::string::npos))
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
    return Cut(RenderEntry(isFolder, divider, table, skip, error), kListingLineCapacity);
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

size_t ListingSizeHint(const char* addList, const std::string& srcPath) {
    size_t bytes = 0, entries = 0;
    for (const char* p = addList; p && *p; ++entries) {
        const size_t n = std::strlen(p);
        bytes += n;
        p += n + 1;
    }
    return bytes + entries * (srcPath.size() + 64) + 4096;
}

void ApplyPostPass(TFileProcess& run, std::string& listing) {
    if (listing.empty()) return;
    // Lines end at CR LF, LF or a lone CR, as SplitLines splits them.
    struct Line {
        size_t from, length;
    };
    std::vector<Line> lines;
    for (size_t start = 0; start < listing.size();) {
        size_t end = listing.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back({start, listing.size() - start});
            break;
        }
        lines.push_back({start, end - start});
        start = end + 1;
        if (listing[end] == '\r' && start < listing.size() && listing[start] == '\n') ++start;
    }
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
    auto number = [width](size_t i) {
        const std::string n = std::to_string(i);
        return (width > n.size() ? std::string(width - n.size(), '0') : std::string()) + n;
    };
    // Which lines get the additional text in front, as the forward count decides.
    std::vector<bool> extraAt(interval ? lines.size() : 0);
    long c = 0;
    for (size_t i = 0; i < extraAt.size(); ++i) {
        if (c == every) {
            extraAt[i] = true;
            c = 0;
        }
        ++c;
    }
    size_t total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        total += lines[i].length + 2;
        if (counter) total += std::max(width, std::to_string(i).size()) + sep.size();
        if (interval && extraAt[i]) total += extra.size();
    }
    // Every line moves towards the end or stays (its prefix and end only add bytes), so
    // filling from the back never overwrites a line not yet moved.
    listing.resize(total);
    size_t w = total;
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string n = counter ? number(i) : std::string();
        w -= 2;
        listing.replace(w, 2, "\r\n");
        if (counter && !atFront) {
            w -= n.size();
            listing.replace(w, n.size(), n);
            w -= sep.size();
            listing.replace(w, sep.size(), sep);
        }
        w -= lines[i].length;
        std::memmove(&listing[w], &listing[lines[i].from], lines[i].length);
        if (counter && atFront) {
            w -= sep.size();
            listing.replace(w, sep.size(), sep);
            w -= n.size();
            listing.replace(w, n.size(), n);
        }
        if (interval && extraAt[i]) {
            w -= extra.size();
            listing.replace(w, extra.size(), extra);
        }
    }
}

}  // namespace fs
