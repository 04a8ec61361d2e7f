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
    FolderWalk(const std::string& mask, unsigned attributes, EntrySink& sink)
        : mask_(mask), attributes_(attributes), sink_(sink) {}

    // `path` is the folder without its trailing delimiter; it is as it was on return.
    void Walk(std::string& path, bool recurse) {
        if (!recurse) {
            Files(path);
            return;
        }
        plat::FolderId id;
        Walk(path, plat::GetFolderId(SearchFolder(path), id) ? &id : nullptr);
    }

private:
    // `id` is the folder's identity, null when the system could not tell it.
    void Walk(std::string& path, const plat::FolderId* id) {
        if (id) inside_.push_back(*id);
        if (mask_ != "*.*" && mask_ != "*") {
            Files(path);
            // Asking for folders alone leaves hidden and system folders out.
            for (const plat::DirEntry& e : plat::ListDirectory(SearchFolder(path), "*.*", plat::AttrDirectory))
                if (e.isDirectory) Subfolder(path, e.name);
        } else {
            // Every name matches: one listing of the folder gives its files and its subfolders.
            std::vector<plat::DirEntry> entries =
                plat::ListDirectory(SearchFolder(path), mask_, attributes_ | plat::AttrDirectory, true);
            const size_t length = path.size();
            for (const plat::DirEntry& e : entries) {
                if (e.isDirectory) continue;
                path += Delim();
                path += e.name;
                sink_.Add(path);
                path.resize(length);
            }
            for (const plat::DirEntry& e : entries)  // as asking for folders alone would leave them out
                if (e.isDirectory && !e.hidden && !e.system) Subfolder(path, e.name);
        }
        if (id) inside_.pop_back();
    }

    void Files(std::string& path) {
        const size_t length = path.size();
        for (const plat::DirEntry& e : plat::ListDirectory(SearchFolder(path), mask_, attributes_)) {
            if (e.isDirectory) continue;
            path += Delim();
            path += e.name;
            sink_.Add(path);
            path.resize(length);
        }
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
    std::vector<plat::FolderId> inside_;
};

}  // namespace

void ExpandSelection(const Selection& selection, EntrySink& sink) {
    for (const std::string& file : selection.files) sink.Add(file);
    for (const std::string& folder : selection.folders) {
        sink.Add(folder);
        ScanFolderTree(folder, "*.*", plat::AttrAny, sink, true);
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
                    EntrySink& sink, bool recurse) {
    std::string path = WithoutTrailingDelim(folder);
    FolderWalk(mask, attributes, sink).Walk(path, recurse);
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
