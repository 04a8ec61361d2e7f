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
    const std::string ext = UpperAscii(ExtractFileExt(entry_.FileName));
    const std::string& list = scheme_->ExtensionList;
    if (!list.empty() && list.find('|') == std::string::npos)
        return UpperAscii("." + list) == ext;
    for (const std::string& item : SplitText('|', list))
        if (UpperAscii("." + item) == ext) return true;
    return false;
}

EntryOutcome ListingRun::RenderEntry(bool folderMode, bool divider, PluginTable& table, std::string& line) {
    line.clear();
    if (Uses(SchemeUse::ExtensionFilter) && !PassesExtensionFilter()) return {false, false};
    const SchemeStore& s = *scheme_;
    // One engine for every entry of the run: it parses each template once.
    LineTemplate& one = EntryLine;
    one.Escaping = s.Escaping;
    one.Uncut = s.IsDataScheme();
    one.InJsonString = false;
    const size_t partRoom = one.Room(kPartCapacity), lineRoom = one.Room(kLineCapacity);
    std::string& part = Part_;
    int rendered = 0, empty = 0;
    entry_.StrReplace = s.StrReplace;
    if (entry_.StrReplaceValue != s.StrReplaceValue) entry_.StrReplaceValue = s.StrReplaceValue;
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
        one.RenderLine(entry_, s.MaxRight, table, folderMode, allFieldsEmpty, part);
        if (CutInPlace(part, partRoom)) one.TextCut = true;
        if (allFieldsEmpty) ++empty;
        if (allFieldsEmpty && templ->find("/IFE/") != std::string::npos) continue;
        if (line.empty() && part.size() <= lineRoom)
            line.swap(part);  // the usual line of one part: no copy, both keep their room
        else if (!AppendCut(line, part, lineRoom))
            one.TextCut = true;
    }
    if (rendered != empty) return {};
    return {s.DoNotWriteEmpty == 0, s.SaveErrorLog != 0};
}

// A text from a file (HeaderFile=, FooterFile=) takes the place of the template and
// has the room of its file, not of a template.
std::optional<std::string> ListingRun::HeaderOrFooter(SchemeUse use, const std::string& templ, const std::string& fileText,
                                         const std::string& srcPath, const std::string& target) {
    if (!Uses(use)) return std::nullopt;
    LineTemplate one;
    one.Escaping = scheme_->Escaping;
    one.Uncut = scheme_->IsDataScheme();
    const size_t partRoom = one.Room(kPartCapacity);
    std::string text;
    const char letter = UseLetter(use), upper = char(letter - 'a' + 'A');
    for (char ch : scheme_->Use) {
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

std::optional<std::string> ListingRun::RenderHeader(const std::string& srcPath, const std::string& target) {
    return HeaderOrFooter(SchemeUse::Header, scheme_->Header, scheme_->HeaderFileText, srcPath, target);
}

std::optional<std::string> ListingRun::RenderFooter(const std::string& srcPath, const std::string& target) {
    return HeaderOrFooter(SchemeUse::Footer, scheme_->Footer, scheme_->FooterFileText, srcPath, target);
}

bool ListingRun::LoadSchemeFiles(std::string& error) { return LoadSchemeTextFiles(*scheme_, error); }

std::string ListingRun::RenderDivider() {
    LineTemplate one;
    one.SetTemplate(scheme_->Divider);
    return one.RenderPlainText();
}

std::string ListingRun::RenderAdditionalText() {
    if (scheme_->Divider.empty()) return std::string();
    LineTemplate one;
    one.SetTemplate(scheme_->AdditionalText);
    return one.RenderPlainText();
}

EntryOutcome ListingRun::RenderAddListEntry(const std::string& subPath, const std::string& srcPath,
                                            const std::string& entry, int32_t number, PluginTable& table,
                                            bool divider, bool folderLines, std::string& line) {
    // The same for every entry of a run: copied only when it changes.
    if (entry_.SubPath != subPath) entry_.SubPath = subPath;
    if (entry_.SrcPath != srcPath) entry_.SrcPath = srcPath;
    entry_.FileName = entry;
    entry_.FileIndex = number;
    entry_.PluginCount = int32_t(table.size());
    const bool isFolder = !entry.empty() && entry.back() == plat::PathDelim();
    line.clear();
    // A folder without folder lines has no line, but is written (an empty line is
    // never written) and never logged.
    if (isFolder && !folderLines) return {};
    EntryLine.TextCut = false;
    const EntryOutcome outcome = RenderEntry(isFolder, divider, table, line);
    if (!scheme_->IsDataScheme() && CutInPlace(line, kListingLineCapacity)) EntryLine.TextCut = true;
    if (EntryLine.TextCut && outcome.write) Cuts.Count(srcPath + entry);
    return outcome;
}

// A header or footer that comes out as exactly "-1" is left out, as it always has been:
// that text once stood for "no header", and listings made before never carry it.
namespace {
bool IsLeftOutFrame(const std::string& text) { return text == "-1"; }
}  // namespace

// The room of a header or footer: a listing line's, a file's when it comes from one,
// none in a data scheme.
size_t ListingRun::FrameRoom(const std::string& fileText) const {
    if (scheme_->IsDataScheme()) return LineTemplate::kNoLimit;
    return fileText.empty() ? kListingLineCapacity : kSchemeTextFileCapacity;
}

void ListingRun::WriteHeader(ListingWriter& listing, const std::string& srcPath,
                               const std::string& target) {
    const auto header = RenderHeader(srcPath, target);
    if (!header) return;
    const std::string text = Cut(*header, FrameRoom(scheme_->HeaderFileText));
    if (!IsLeftOutFrame(text)) listing.WriteHeader(text);
}

void ListingRun::WriteFooter(ListingWriter& listing, const std::string& srcPath,
                               const std::string& target) {
    const auto footer = RenderFooter(srcPath, target);
    if (!footer) return;
    const std::string text = Cut(*footer, FrameRoom(scheme_->FooterFileText));
    if (!IsLeftOutFrame(text)) listing.Write(text, false);
}

ListingReserve::ListingReserve(const char* addList, const ListingRun& run) {
    for (const char* p = addList; p && *p; ++entries_) {
        const size_t n = std::strlen(p);
        nameBytes_ += n;
        p += n + 1;
    }
    const SchemeStore& s = run.Scheme();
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
