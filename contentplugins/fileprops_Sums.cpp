// Names in the form of the coreutils' checksum lists.
#include "fileprops_Sums.h"

namespace fileprops {

// Only a path longer than the current folder that starts with it is cut: with the folder
// "/home/u/" and the path "/home/u/d/a.txt" the name is "d/a.txt", and the folder itself keeps its
// whole path.
SystemPath sumsName(const SystemPath& path, bool& escaped) {
    const SystemPath plain = plainForm(path);
    const SystemPath here = currentFolder();
    SystemPath name = plain;
    if (!here.empty() && plain.size() > here.size() && plain.compare(0, here.size(), here) == 0)
        name = plain.substr(here.size());
    name = withForwardSlashes(name);
    escaped = false;
    SystemPath out;
    out.reserve(name.size() + 8);
    // Each escaped character takes two bytes, so a name "a\nb" comes out as "a\\nb" with escaped
    // set.
    for (const auto c : name) {
        if (c == '\\' || c == '\n' || c == '\r') {
            escaped = true;
            out += '\\';
            out += c == '\\' ? '\\' : c == '\n' ? 'n' : 'r';
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace fileprops
