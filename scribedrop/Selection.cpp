// The list of selected items: reading it, and expanding its folders into entries.
#include "Selection.h"

#include "Platform.h"
#include "TextCodec.h"

#include <algorithm>
#include <utility>

namespace scribedrop {
namespace {

char Delim() { return plat::PathDelim(); }

bool EndsWithDelim(const std::string& s) { return !s.empty() && s.back() == Delim(); }

std::string WithoutTrailingDelim(const std::string& folder) {
    return EndsWithDelim(folder) ? folder.substr(0, folder.size() - 1) : folder;
}

// The folder to ask the system about, with its delimiter back: a root that lost
// its only delimiter ("C:", "") is still the root.
std::string SearchFolder(const std::string& folder) { return folder + Delim(); }

}  // namespace

std::string ListTextToUtf8(std::string bytes) {
    // UTF-16 BE (byte order mark FE FF) is read as the same units in the other order.
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return plat::DecodeText(bytes, true);
}

bool ReadSelection(const std::string& name, Selection& selection, std::string& error) {
    selection = Selection();
    std::string text;
    const bool read = name.empty() ? plat::ReadStandardInput(text) : plat::ReadWholeFile(name, text);
    if (!read) {
        error = name.empty() ? "cannot read the list from standard input"
                             : "cannot read the list file " + name;
        return false;
    }
    for (std::string& line : fs::SplitLines(ListTextToUtf8(std::move(text)))) {
        // A name never holds a NUL: the system reads a path only up to it (a folder
        // line would walk its own parent again and again), and the plug-in's name
        // block separates names with it. A line ends at its first NUL.
        line.resize(std::min(line.size(), line.find('\0')));
        if (line.empty()) continue;
        (EndsWithDelim(line) ? selection.folders : selection.files).push_back(std::move(line));
    }
    if (selection.files.empty() && selection.folders.empty()) {
        error = name.empty() ? "the list on standard input names no file or folder"
                             : "the list file " + name + " names no file or folder";
        return false;
    }
    return true;
}

namespace {

struct ListSink : EntrySink {
    StringList& list;
    explicit ListSink(StringList& l) : list(l) {}
    void Add(const std::string& path) override { list.push_back(path); }
};

// One walk of a folder tree. The path being walked is one buffer that grows and
// shrinks with the walk, so handing on an entry costs no allocation; the folders the
// walk is inside are kept by identity, so a link back into one of them is not entered.
class FolderWalk {
public:
    FolderWalk(const std::string& mask, unsigned attributes, EntrySink& sink, const OutputFiles* leaveOut,
               bool hiddenFolders)
        : mask_(mask), attributes_(attributes), sink_(sink), leaveOut_(leaveOut), hiddenFolders_(hiddenFolders) {}

    // `path` is the folder without its trailing delimiter; it is as it was on return.
    void Walk(std::string& path, bool recurse) {
        plat::FolderId id;
        const plat::FolderId* known = plat::GetFolderId(SearchFolder(path), id) ? &id : nullptr;
        if (!recurse) {
            Files(path, known);
            return;
        }
        Walk(path, known);
    }

private:
    // `id` is the folder's identity, null when the system could not tell it.
    void Walk(std::string& path, const plat::FolderId* id) {
        if (id) inside_.push_back(*id);
        if (mask_ != "*.*" && mask_ != "*") {
            Files(path, id);
            // Asking for folders alone leaves hidden and system folders out, unless
            // they are asked for too.
            const unsigned folders =
                hiddenFolders_ ? plat::AttrDirectory | plat::AttrHidden | plat::AttrSystem : plat::AttrDirectory;
            for (const plat::DirEntry& e : plat::ListDirectory(SearchFolder(path), "*.*", folders))
                if (e.isDirectory) Subfolder(path, e.name);
        } else {
            // Every name matches: one listing of the folder gives its files and its subfolders.
            std::vector<plat::DirEntry> entries;
            Read(path, attributes_ | plat::AttrDirectory, !sink_.WantsSizes(), entries);
            AddFiles(path, id, entries);
            for (const plat::DirEntry& e : entries)  // as asking for folders alone would leave them out
                if (e.isDirectory && (hiddenFolders_ || (!e.hidden && !e.system))) Subfolder(path, e.name);
        }
        if (id) inside_.pop_back();
    }

    void Files(std::string& path, const plat::FolderId* id) {
        std::vector<plat::DirEntry> entries;
        Read(path, attributes_, false, entries);
        AddFiles(path, id, entries);
    }

    // Hands on the files among `entries`, but those the listing leaves out.
    void AddFiles(std::string& path, const plat::FolderId* id, const std::vector<plat::DirEntry>& entries) {
        const OutputFiles* leaveOut = LeaveOutIn(id);
        const size_t length = path.size();
        for (const plat::DirEntry& e : entries) {
            if (e.isDirectory || (leaveOut && leaveOut->LeavesOut(*id, e.name))) continue;
            path += Delim();
            path += e.name;
            sink_.AddFile(path, e.size);
            path.resize(length);
        }
    }

    // The folder's entries; a folder that cannot be read is told to the sink.
    void Read(const std::string& path, unsigned attributes, bool kindsOnly, std::vector<plat::DirEntry>& entries) {
        std::string reason;
        const std::string folder = SearchFolder(path);
        if (!plat::ReadDirectory(folder, mask_, attributes, kindsOnly, entries, reason))
            sink_.Unreadable(folder, reason);
    }

    // What is left out of the folder of that identity; null for nothing.
    const OutputFiles* LeaveOutIn(const plat::FolderId* id) const {
        return id && leaveOut_ && leaveOut_->InFolder(*id) ? leaveOut_ : nullptr;
    }

    void Subfolder(std::string& path, const std::string& name) {
        const size_t length = path.size();
        path += Delim();
        path += name;
        path += Delim();
        sink_.Add(path);
        path.pop_back();
        plat::FolderId id;
        const bool known = plat::GetFolderId(SearchFolder(path), id);
        if (!known || std::find(inside_.begin(), inside_.end(), id) == inside_.end())
            Walk(path, known ? &id : nullptr);
        path.resize(length);
    }

    const std::string& mask_;
    unsigned attributes_;
    EntrySink& sink_;
    const OutputFiles* leaveOut_;
    const bool hiddenFolders_;
    std::vector<plat::FolderId> inside_;
};

// The folder of a file, with its delimiter: where the file's folder identity is asked.
std::string FolderOf(const std::string& file) {
    const std::string folder = fs::ExtractFilePath(file);
    return folder.empty() ? "." + std::string(1, Delim()) : folder;
}

}  // namespace

OutputFiles::OutputFiles(const std::string& output) { Add(output); }

void OutputFiles::Add(const std::string& output) {
    if (output.empty()) return;
    auto add = [this](const std::string& file, bool temporary) {
        Spot spot{plat::FolderId(), fs::ExtractFileName(file), temporary};
        if (!spot.name.empty() && plat::GetFolderId(FolderOf(file), spot.folder)) spots_.push_back(spot);
    };
    // The writer replaces the file a link names, and makes its temporary files beside it.
    const std::string real = plat::ResolveLinkTarget(output);
    add(output, false);
    if (real != output) add(real, false);
    add(real, true);
}

bool OutputFiles::InFolder(const plat::FolderId& folder) const {
    for (const Spot& spot : spots_)
        if (spot.folder == folder) return true;
    return false;
}

bool OutputFiles::LeavesOut(const plat::FolderId& folder, const std::string& name) const {
    for (const Spot& spot : spots_) {
        if (!(spot.folder == folder)) continue;
        if (spot.temporary ? plat::IsTemporaryFileOf(name, spot.name) : plat::SameEntryName(name, spot.name))
            return true;
    }
    return false;
}

void ExpandSelection(const Selection& selection, EntrySink& sink, const OutputFiles* leaveOut) {
    for (const std::string& file : selection.files) {
        uint64_t size = 0;
        if (sink.WantsSizes()) plat::FileSize(file, size);
        sink.AddFile(file, size);
    }
    for (const std::string& folder : selection.folders) {
        sink.Add(folder);
        ScanFolderTree(folder, "*.*", plat::AttrAny, sink, true, leaveOut, selection.hiddenFolders);
    }
}

bool ReadListFile(const std::string& name, StringList& list, std::string& error) {
    list.clear();
    Selection selection;
    if (!ReadSelection(name, selection, error)) return false;
    ListSink sink(list);
    ExpandSelection(selection, sink);
    return true;
}

void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    EntrySink& sink, bool recurse, const OutputFiles* leaveOut, bool hiddenFolders) {
    std::string path = WithoutTrailingDelim(folder);
    FolderWalk(mask, attributes, sink, leaveOut, hiddenFolders).Walk(path, recurse);
}

void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    StringList& list, bool recurse) {
    ListSink sink(list);
    ScanFolderTree(folder, mask, attributes, sink, recurse);
}

void ListFolderFiles(const std::string& folder, const std::string& mask, unsigned attributes,
                     StringList& list) {
    const std::string base = WithoutTrailingDelim(folder);
    for (const plat::DirEntry& e : plat::ListDirectory(SearchFolder(base), mask, attributes))
        if (!e.isDirectory) list.push_back(base + Delim() + e.name);
}

int ParentPrefixLength(char separator, const std::string& path) {
    int seen = 0;
    for (size_t i = path.size(); i > 0; --i) {
        if (path[i - 1] != separator) continue;
        if (++seen == 2) return int(i) + 1;
    }
    return 1;
}

}  // namespace scribedrop
