// fileprops' few calls into the operating system that the hash and folder-total
// fields need: reading a file from start to end, and listing a folder. One file per
// system implements them (fileprops_System_posix.cpp, fileprops_System_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fileprops {

// A path in the form the system's file calls take: UTF-16 on Windows, the host's
// bytes on Linux.
#ifdef _WIN32
using SystemPath = std::wstring;
#else
using SystemPath = std::string;
#endif

// One file read from start to end, a block at a time; closed with the object.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool open(const SystemPath& path);
    // Bytes read into `block`: fewer than `size` only at the end, 0 past it, -1 when
    // reading fails.
    long long read(char* block, size_t size);

private:
    intptr_t handle_ = -1;
};

// One entry of a folder as its listing tells it, links not followed.
struct FolderItem {
    enum Kind : uint8_t { File, Folder, Link, Other };
    SystemPath name;
    Kind kind = Other;
    uint64_t size = 0;
    uint64_t modified = 0;  // Windows file time
};

// The entries of a folder, "." and ".." left out; false when it cannot be read.
// Entries that vanish while the folder is read are left out; `unexamined` is set when
// entries are there but cannot be examined (a folder without the search right), which
// leaves them out too.
bool listFolder(const SystemPath& folder, std::vector<FolderItem>& items, bool* unexamined = nullptr);

// `folder` joined with a name of it.
SystemPath childPath(const SystemPath& folder, const SystemPath& name);

// The path a host names in one plain spelling, so the same folder named twice is
// one key: without the trailing delimiters some hosts leave on folders (and on
// Windows without the long-path prefix).
SystemPath plainForm(SystemPath path);

// The path in the form that reaches the file whatever its length: on Windows a path
// of MAX_PATH or more is made absolute and given the "\\?\" form; elsewhere as it is.
SystemPath reachableForm(SystemPath path);

// The path with '/' between its folders: Windows' own delimiter becomes the one the
// coreutils write on every system (a Windows name never holds '/'); elsewhere as it is.
SystemPath withForwardSlashes(SystemPath path);

// The current folder of the process, ending in its delimiter; empty when unknown.
SystemPath currentFolder();

// CRC-32 as zlib computes it, `crc` carried on over `bytes` (0 to start); false when
// zlib is not there. zlib is linked into the Windows builds; on Linux it is opened
// the first time a CRC is asked for, so that a listing without one does not load it.
bool crc32Add(uint32_t& crc, const void* bytes, size_t size);

}  // namespace fileprops
