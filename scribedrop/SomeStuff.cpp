#include "SomeStuff.h"

#include "Platform.h"
#include "TextCodec.h"

#include <algorithm>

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

std::string ListTextToUtf8(std::string bytes) { return plat::DecodeText(bytes, true); }

bool ReadListFile(const std::string& name, StringList& list, std::string& error) {
    list.clear();
    std::string text;
    const bool read = name.empty() ? plat::ReadStandardInput(text) : plat::ReadWholeFile(name, text);
    if (!read) {
        error = name.empty() ? "cannot read the list from standard input"
                             : "cannot read the list file " + name;
        return false;
    }
    StringList files, folders;
    for (std::string& line : fs::SplitLines(ListTextToUtf8(std::move(text)))) {
        // A name never holds a NUL: the system reads a path only up to it (a folder
        // line would walk its own parent again and again), and the plug-in's name
        // block separates names with it. A line ends at its first NUL.
        line.resize(std::min(line.size(), line.find('\0')));
        if (line.empty()) continue;
        (EndsWithDelim(line) ? folders : files).push_back(std::move(line));
    }
    if (files.empty() && folders.empty()) {
        error = name.empty() ? "the list on standard input names no file or folder"
                             : "the list file " + name + " names no file or folder";
        return false;
    }
    list = std::move(files);
    for (const std::string& folder : folders) {
        list.push_back(folder);
        ScanFolderTree(folder, "*.*", plat::AttrAny, list, true);
    }
    return true;
}

void ScanSubfolders(const std::string& base, const std::string& mask, unsigned attributes,
                    StringList& list);

void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    StringList& list, bool recurse) {
    const std::string base = WithoutTrailingDelim(folder);
    if (!recurse || (mask != "*.*" && mask != "*")) {
        ListFolderFiles(base, mask, attributes, list);
        if (recurse) ScanSubfolders(base, mask, attributes, list);
        return;
    }
    // Every name matches: one listing of the folder gives its files and its subfolders.
    std::vector<plat::DirEntry> subfolders;
    for (plat::DirEntry& e : plat::ListDirectory(SearchFolder(base), mask,
                                                 attributes | plat::AttrDirectory, true)) {
        if (!e.isDirectory)
            list.push_back(base + Delim() + e.name);
        else if (!e.hidden && !e.system)  // as asking for folders alone would leave them out
            subfolders.push_back(std::move(e));
    }
    for (const plat::DirEntry& e : subfolders) {
        const std::string sub = base + Delim() + e.name;
        list.push_back(sub + Delim());
        ScanFolderTree(sub, mask, attributes, list, recurse);
    }
}

void ScanSubfolders(const std::string& base, const std::string& mask, unsigned attributes,
                    StringList& list) {
    // Asking for folders alone leaves hidden and system folders out.
    for (const plat::DirEntry& e : plat::ListDirectory(SearchFolder(base), "*.*", plat::AttrDirectory)) {
        if (!e.isDirectory) continue;
        const std::string sub = base + Delim() + e.name;
        list.push_back(sub + Delim());
        ScanFolderTree(sub, mask, attributes, list, true);
    }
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

bool CopyStreamToClipboard(const std::string& stream, size_t size, std::string& error) {
    // The listing is UTF-8; the system takes it from there (on Windows as Unicode text
    // and as ANSI text for older programs).
    // Text ends at a NUL on every clipboard; cutting here makes Linux agree with Windows.
    const std::string text = stream.substr(0, size);
    return plat::SetClipboardText(text.substr(0, text.find('\0')), error);
}

}  // namespace scribedrop
