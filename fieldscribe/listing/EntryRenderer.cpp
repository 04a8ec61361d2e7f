// Per-entry rendering: which scheme templates make up a line, in which order, with
// which divider, and when a line counts as empty.
#include "ListingRun.h"

#include "ListingWriter.h"
#include "SchemeTextFiles.h"

#include "Platform.h"

#include <algorithm>
#include <cstring>

namespace fs {

bool ListingRun::PassesExtensionFilter() const {
    const std::string ext = UpperAscii(ExtractFileExt(Prop.FileName));
    const std::string& list = Scheme->ExtensionList;
    if (!list.empty() && list.find('|') == std::string::npos)
        return UpperAscii("." + list) == ext;
    for (const std::string& item : SplitText('|', list))
        if (UpperAscii("." + item) == ext) return true;
    return false;
}

void ListingRun::RenderEntry(bool folderMode, bool divider, PluginTable& table, bool& skip, bool& error,
                               std::string& line) {
    skip = false;
    error = false;
    line.clear();
    if (Uses(SchemeUse::ExtensionFilter) && !PassesExtensionFilter()) {
        skip = true;
        return;
    }
    const SchemeStore& s = *Scheme;
    // One engine for every entry of the run: it parses each template once.
    LineTemplate& one = EntryLine;
    one.Escaping = s.Escaping;
    one.Uncut = s.IsDataScheme();
    one.InJsonString = false;
    const size_t partRoom = one.Room(kPartCapacity), lineRoom = one.Room(kLineCapacity);
    std::string& part = Part_;
    int rendered = 0, empty = 0;
    Prop.StrReplace = s.StrReplace;
    if (Prop.StrReplaceValue != s.StrReplaceValue) Prop.StrReplaceValue = s.StrReplaceValue;
    for (char ch : s.Use) {
        // A file's line is made of the file parts; a folder's of its folder line.
        const SchemeKey* key = EntryTemplateKey(ch);
        if (!key || (key->use == UseLetter(SchemeUse::FolderLines)) != folderMode) continue;
        const std::string* templ = &(s.*key->text);
        // The divider stays in the line even when its part is dropped below.
        if (!folderMode && key->use != UseLetter(SchemeUse::Before) && divider) {
            one.SetTemplate(s.Divider);
            if (!AppendCut(line, one.RenderPlainText(), lineRoom)) one.TextCut = true;
        }
        ++rendered;
        bool allFieldsEmpty = false;
        one.SetTemplate(*templ);
        one.RenderLine(Prop, s.MaxRight, table, folderMode, allFieldsEmpty, part);
        if (CutInPlace(part, partRoom)) one.TextCut = true;
        if (allFieldsEmpty) ++empty;
        if (allFieldsEmpty && templ->find("/IFE/") != std::string::npos) continue;
        if (line.empty() && part.size() <= lineRoom)
            line.swap(part);  // the usual line of one part: no copy, both keep their room
        else if (!AppendCut(line, part, lineRoom))
            one.TextCut = true;
    }
    if (rendered == empty) {
        skip = s.DoNotWriteEmpty != 0;
        error = s.SaveErrorLog != 0;
    }
}

// A text from a file (HeaderFile=, FooterFile=) takes the place of the template and
// has the room of its file, not of a template.
std::string ListingRun::HeaderOrFooter(SchemeUse use, const std::string& templ, const std::string& fileText,
                                         const std::string& srcPath, const std::string& target) {
    if (!Uses(use)) return "-1";
    LineTemplate one;
    one.Escaping = Scheme->Escaping;
    one.Uncut = Scheme->IsDataScheme();
    const size_t partRoom = one.Room(kPartCapacity);
    std::string text;
    const char letter = UseLetter(use), upper = char(letter - 'a' + 'A');
    for (char ch : Scheme->Use) {
        if (ch != letter && ch != upper) continue;
        if (!fileText.empty()) {
            AppendCut(text, one.RenderLongHeaderText(fileText, srcPath, target, kSchemeTextFileCapacity),
                      kSchemeTextFileCapacity);
            continue;
        }
        one.SetTemplate(templ);
        AppendCut(text, one.RenderHeaderText(srcPath, target), partRoom);
    }
    return text;
}

std::string ListingRun::RenderHeader(const std::string& srcPath, const std::string& target) {
    return HeaderOrFooter(SchemeUse::Header, Scheme->Header, Scheme->HeaderFileText, srcPath, target);
}

std::string ListingRun::RenderFooter(const std::string& srcPath, const std::string& target) {
    return HeaderOrFooter(SchemeUse::Footer, Scheme->Footer, Scheme->FooterFileText, srcPath, target);
}

bool ListingRun::LoadSchemeFiles(std::string& error) { return LoadSchemeTextFiles(*Scheme, error); }

std::string ListingRun::RenderDivider() {
    LineTemplate one;
    one.SetTemplate(Scheme->Divider);
    return one.RenderPlainText();
}

std::string ListingRun::RenderAdditionalText() {
    if (Scheme->Divider.empty()) return std::string();
    LineTemplate one;
    one.SetTemplate(Scheme->AdditionalText);
    return one.RenderPlainText();
}

void ListingRun::RenderAddListEntry(const std::string& subPath, const std::string& srcPath,
                                      const std::string& entry, int32_t number, PluginTable& table,
                                      bool divider, bool folderLines, bool& skip, bool& error,
                                      std::string& line) {
    // The same for every entry of a run: copied only when it changes.
    if (Prop.SubPath != subPath) Prop.SubPath = subPath;
    if (Prop.SrcPath != srcPath) Prop.SrcPath = srcPath;
    Prop.FileName = entry;
    Prop.FileIndex = number;
    Prop.PluginCount = int32_t(table.size());
    skip = false;
    error = false;
    const bool isFolder = !entry.empty() && entry.back() == plat::PathDelim();
    line.clear();
    if (isFolder && !folderLines) return;
    EntryLine.TextCut = false;
    RenderEntry(isFolder, divider, table, skip, error, line);
    if (!Scheme->IsDataScheme() && CutInPlace(line, kListingLineCapacity)) EntryLine.TextCut = true;
    if (EntryLine.TextCut && !skip) Cuts.Count(srcPath + entry);
}

// The room of a header or footer: a listing line's, a file's when it comes from one,
// none in a data scheme.
size_t ListingRun::FrameRoom(const std::string& fileText) const {
    if (Scheme->IsDataScheme()) return LineTemplate::kNoLimit;
    return fileText.empty() ? kListingLineCapacity : kSchemeTextFileCapacity;
}

void ListingRun::WriteHeader(ListingWriter& listing, const std::string& srcPath,
                               const std::string& target) {
    const std::string header = Cut(RenderHeader(srcPath, target), FrameRoom(Scheme->HeaderFileText));
    if (header != "-1") listing.WriteHeader(header);
}

void ListingRun::WriteFooter(ListingWriter& listing, const std::string& srcPath,
                               const std::string& target) {
    const std::string footer = Cut(RenderFooter(srcPath, target), FrameRoom(Scheme->FooterFileText));
    if (footer != "-1") listing.Write(footer, false);
}

ListingReserve::ListingReserve(const char* addList, const ListingRun& run) {
    for (const char* p = addList; p && *p; ++entries_) {
        const size_t n = std::strlen(p);
        nameBytes_ += n;
        p += n + 1;
    }
    const SchemeStore& s = *run.Scheme;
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

void ListingReserve::Estimate(std::string& listing, size_t written) {
    estimated_ = true;
    if (done_ == 0) return;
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

}  // namespace fs
