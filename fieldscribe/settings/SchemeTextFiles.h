// A scheme's header and footer text taken from files beside the scheme file
// (HeaderFile=, FooterFile=), for texts longer than a scheme value may be.
#pragma once

#include <cstddef>
#include <string>

namespace fs {

class SchemeStore;

// A file larger than this is refused rather than cut: a page cut short is broken.
constexpr size_t kSchemeTextFileCapacity = 1024 * 1024;

// The file a HeaderFile=/FooterFile= value names: relative to the folder of the scheme
// file, '/' or '\' between folders. An absolute path, a drive, or a ".." step is
// refused (false, `error` says why and names the value): a scheme only ever reaches
// files in its own folder and below.
bool ResolveSchemeTextFile(const std::string& schemeFile, const std::string& value, std::string& path,
                           std::string& error);
// Its text, in UTF-8 (the file in UTF-8, UTF-16 LE or BE with a byte order mark, or
// the ANSI code page). Only a regular file whose real location, links resolved, lies
// in the scheme file's folder is read, and never more than 1 MiB and a byte of it. False
// with `error` naming the file and the reason when it is missing, no regular file
// (a FIFO, device or folder), outside the folder, larger than 1 MiB or unreadable.
bool ReadSchemeTextFile(const std::string& schemeFile, const std::string& value, std::string& text,
                        std::string& error);
// Both of a loaded scheme into its HeaderFileText and FooterFileText (empty when the
// scheme names no file). False at the first file that cannot be read.
bool LoadSchemeTextFiles(SchemeStore& scheme, std::string& error);

}  // namespace fs
