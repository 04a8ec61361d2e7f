// The list of selected items: the list file and its folders, and the parent prefix
// of a path. SplitText is the plug-in's own (fieldscribe/text/TextUtil.h), so both
// read texts by the same rules.
#pragma once

#include "Platform.h"
#include "TextUtil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scribedrop {

using fs::SplitText;
using fs::StringList;

// The text of a list of names in UTF-8. A file manager writes its list files in
// UTF-16 LE with BOM (BE with BOM is read too), in UTF-8 (with or without BOM) or in the ANSI code page: a BOM
// decides, else text that is valid UTF-8 is taken as such, else as the code page
// (which on Linux keeps the bytes as they are).
std::string ListTextToUtf8(std::string bytes);

// Receives the entries of an expanded list one by one, in order, as full paths: the
// walk hands them on as it reads each folder and keeps no list of its own.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void Add(const std::string& path) = 0;
    // Whether the sink wants each file's size (AddFile). The walk then asks for the
    // sizes where a folder listing does not tell them, a query per file.
    virtual bool WantsSizes() const { return false; }
    // A file, with its size when the sink wants sizes (else 0).
    virtual void AddFile(const std::string& path, uint64_t size) {
        (void)size;
        Add(path);
    }
    // A folder whose contents could not be read, with its trailing delimiter, and the
    // system's reason. The walk goes on with the next folder.
    virtual void Unreadable(const std::string& folder, const std::string& reason) {
        (void)folder, (void)reason;
    }
};

// The files a walk leaves out: the file a listing is written to, and the temporary
// files its writer makes beside it, so a listing never names its own output. Known
// by the folder that holds them, whichever path the walk takes to it.
class OutputFiles {
public:
    OutputFiles() = default;  // nothing left out
    // `output` names the file the listing goes to, as the user wrote it; through a
    // symbolic link both the link and the file it names are left out.
    explicit OutputFiles(const std::string& output);
    // One more file left out, in the same way (a snapshot compared with the selection).
    void Add(const std::string& output);
    // Whether the walk leaves out anything in that folder.
    bool InFolder(const plat::FolderId& folder) const;
    // Whether the file `name` of that folder is left out.
    bool LeavesOut(const plat::FolderId& folder, const std::string& name) const;

private:
    struct Spot {
        plat::FolderId folder;
        std::string name;  // the file itself, or the target whose temporary files go
        bool temporary;
    };
    std::vector<Spot> spots_;
};

// The non-empty lines of a list of selected items, as it stands: files (lines not
// ending with the path delimiter) and folders, each in the list's order.
struct Selection {
    StringList files, folders;
    // Hidden and system folders (on Linux, names starting with a dot) are walked into
    // like any other; by default they are left out, with all below them.
    bool hiddenFolders = false;
    // The first entry of the expanded list: its first file, else its first folder.
    const std::string& First() const { return files.empty() ? folders.front() : files.front(); }
};

// Reads the list of selected items: the file `name`, or standard input when `name`
// is empty, in any form ListTextToUtf8 reads. False, with `error` naming the problem, when the list cannot be read or
// holds no non-empty line.
bool ReadSelection(const std::string& name, Selection& selection, std::string& error);
// Hands on every file line, then each folder line followed by that folder's tree,
// without the files `leaveOut` names.
void ExpandSelection(const Selection& selection, EntrySink& sink, const OutputFiles* leaveOut = nullptr);

// ReadSelection and ExpandSelection into a list.
bool ReadListFile(const std::string& name, StringList& list, std::string& error);

// Appends the files of `folder` matching `mask`, then, when `recurse` is set, each
// subfolder (with a trailing delimiter) followed by its own tree: depth first, in
// the order the system lists entries. Files of every attribute asked for are listed;
// hidden and system folders are not entered unless `hiddenFolders` asks for them. A folder the walk is already inside
// (reached again through a link) is listed but not entered, so every real entry is
// listed once and a link loop ends. A folder that cannot be read is told to the
// sink; the files `leaveOut` names are not listed.
void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    StringList& list, bool recurse);
void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    EntrySink& sink, bool recurse, const OutputFiles* leaveOut = nullptr,
                    bool hiddenFolders = false);

// Appends folder + delimiter + name for every entry of `folder` that matches `mask`
// and `attributes` and is not a folder itself.
void ListFolderFiles(const std::string& folder, const std::string& mask, unsigned attributes,
                     StringList& list);

// The 1-based position of the second `separator` from the end of `path`, plus 1;
// 1 when the path holds fewer than two. Its value minus 1 is the length of the
// path's parent prefix.
int ParentPrefixLength(char separator, const std::string& path);

}  // namespace scribedrop
