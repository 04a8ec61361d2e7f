/*
 * Turns a HeaderFile= or FooterFile= value into a path under the scheme file's folder, reads that
 * file with a contained read, and stores its decoded text in the scheme. LoadSchemeTextFiles calls
 * ReadSchemeTextFile, which calls ResolveSchemeTextFile first. The check on the written value
 * therefore runs before the platform checks where the file really lies. Every failure leaves its
 * reason in `error` and ends the load.
 */
#include "SchemeTextFiles.h"

#include "Platform.h"
#include "SchemeStore.h"
#include "TextCodec.h"
#include "TextUtil.h"

namespace fs {

bool ResolveSchemeTextFile(const std::string& schemeFile, const std::string& value, std::string& path,
                           std::string& error) {
    const bool rooted = !value.empty() && (value[0] == '/' || value[0] == '\\');
    // Any ':' is refused, not only a drive's, so "notes:v2.txt" fails as well.
    if (value.empty() || rooted || value.find(':') != std::string::npos) {
        error = "The file \"" + value + "\" must be given relative to the folder of the scheme file " + schemeFile;
        return false;
    }
    std::string relative;
    size_t start = 0;
    // `<=` lets the loop visit the empty step after a trailing delimiter, and it ends once `start`
    // passes the end. For "a//./b\" the steps are "a", "", ".", "b" and "", so `relative` becomes
    // "a", the delimiter, then "b".
    while (start <= value.size()) {
        size_t end = value.find_first_of("/\\", start);
        if (end == std::string::npos) end = value.size();
        const std::string step = value.substr(start, end - start);
        // A ".." step is refused even when it would stay inside the folder: "a/../b" fails.
        if (step == "..") {
            error = "The file \"" + value + "\" of the scheme file " + schemeFile + " is outside the scheme's folder";
            return false;
        }
        if (!step.empty() && step != ".") {
            if (!relative.empty()) relative += plat::PathDelim();
            relative += step;
        }
        start = end + 1;
    }
    path = ExtractFilePath(schemeFile) + relative;
    return true;
}

bool ReadSchemeTextFile(const std::string& schemeFile, const std::string& value, std::string& text,
                        std::string& error) {
    std::string path;
    if (!ResolveSchemeTextFile(schemeFile, value, path, error)) return false;
    std::string bytes;
    // The folder is given again because the textual check cannot see links; the read checks the
    // resolved file against it.
    const plat::ContainedRead read =
        plat::ReadFileInsideFolder(ExtractFilePath(schemeFile), path, kSchemeTextFileCapacity, bytes);
    const char* reason = nullptr;
    switch (read) {
    case plat::ContainedRead::Read:
        text = plat::DecodeText(bytes, /*sniffUtf8=*/true);
        return true;
    case plat::ContainedRead::NotFound: reason = "was not found"; break;
    case plat::ContainedRead::NotRegular: reason = "is not a regular file"; break;
    case plat::ContainedRead::Outside: reason = "is outside the scheme's folder"; break;
    case plat::ContainedRead::TooLarge: reason = "is larger than 1 MiB"; break;
    case plat::ContainedRead::Unreadable: reason = "cannot be read"; break;
    }
    // The message holds the value as written, the scheme file, the reason and the resolved path.
    error = "The file \"" + value + "\" of the scheme file " + schemeFile + " " + reason + ": " + path;
    return false;
}

bool LoadSchemeTextFiles(SchemeStore& scheme, std::string& error) {
    // Both are cleared first, so a scheme that names no file leaves empty text and never a
    // previous scheme's. A failed header read also leaves the footer empty.
    scheme.HeaderFileText.clear();
    scheme.FooterFileText.clear();
    if (!scheme.HeaderFile.empty() &&
        !ReadSchemeTextFile(scheme.FileName, scheme.HeaderFile, scheme.HeaderFileText, error))
        return false;
    if (!scheme.FooterFile.empty() &&
        !ReadSchemeTextFile(scheme.FileName, scheme.FooterFile, scheme.FooterFileText, error))
        return false;
    return true;
}

}  // namespace fs
