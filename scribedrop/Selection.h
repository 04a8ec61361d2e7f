// The list of selected items: the list file and its folders, and the parent prefix
// of a path. SplitText is the plug-in's own (fieldscribe/text/TextUtil.h), so both
// read texts by the same rules.
#pragma once

#include "TextUtil.h"

#include <string>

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
};

// The non-empty lines of a list of selected items, as it stands: files (lines not
// ending with the path delimiter) and folders, each in the list's order.
struct Selection {
    StringList files, folders;
    // The first entry of the expanded list: its first file, else its first folder.
    const std::string& First() const { return files.empty() ? folders.front() : files.front(); }
};

// Reads the list of selected items: the file `name`, or standard input when `name`
// is empty, in any form ListTextToUtf8 reads. False, with `error` naming the problem, when the list cannot be read or
// holds no non-empty line.
bool ReadSelection(const std::string& name, Selection& selection, std::string& error);
// Hands on every file line, then each folder line followed by that folder's tree.
void ExpandSelection(const Selection& selection, EntrySink& sink);

// ReadSelection and ExpandSelection into a list.
bool ReadListFile(const std::string& name, StringList& list, std::string& error);

// Appends the files of `folder` matching `mask`, then, when `recurse` is set, each
// subfolder (with a trailing delimiter) followed by its own tree: depth first, in
// the order the system lists entries. Files of every attribute asked for are listed;
// hidden and system folders are not entered. A folder the walk is already inside
// (reached again through a link) is listed but not entered, so every real entry is
// listed once and a link loop ends.
void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    StringList& list, bool recurse);
void ScanFolderTree(const std::string& folder, const std::string& mask, unsigned attributes,
                    EntrySink& sink, bool recurse);

// Appends folder + delimiter + name for every entry of `folder` that matches `mask`
// and `attributes` and is not a folder itself.
void ListFolderFiles(const std::string& folder, const std::string& mask, unsigned attributes,
                     StringList& list);

// The 1-based position of the second `separator` from the end of `path`, plus 1;
// 1 when the path holds fewer than two. Its value minus 1 is the length of the
// path's parent prefix.
int ParentPrefixLength(char separator, const std::string& path);

}  // namespace scribedrop
