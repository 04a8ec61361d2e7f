// The SHA-256 of a file as the ready scheme Snapshot writes it: asked of fileprops,
// the content plug-in the scheme names, loaded here from the plug-in's catalogue
// through the same loader a listing run uses.
#pragma once

#include "ContentPlugin.h"

#include <string>

namespace scribedrop {

class FilepropsHashes {
public:
    // The plug-in the scheme Snapshot names.
    static constexpr const char* kPluginName = "fileprops.wdx";

    // Loads the plug-in catalogued as fileprops.wdx in the plug-in's settings file
    // `fieldscribeIni` (the last entry of that name, as a listing run takes it), with
    // `contPlugIni` as its settings. False with `error` when none is catalogued or it
    // does not load.
    bool Load(const std::string& fieldscribeIni, const std::string& contPlugIni, std::string& error);

    // The hash of the file at `path` (a full path): empty where the scheme writes null
    // (no regular file, or one that cannot be read).
    const std::string& Sha256(const std::string& path);
    // The size in bytes and the modification time in UTC of the file at `path`, as the
    // scheme Snapshot writes them (empty where it writes null).
    void Status(const std::string& path, std::string& size, std::string& modified);

private:
    fs::ContentPlugin plugin_;
    std::string value_;
};

}  // namespace scribedrop
