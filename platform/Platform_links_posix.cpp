// Linux: symbolic links, folder identities and stream redirection.
#include "Platform.h"

#include <cstdio>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::string ResolveLinkTarget(const std::string& path) {
    std::string current = path;
    // As many hops as the system itself follows before it calls it a loop.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(current.c_str(), &target[0], target.size());
        if (n <= 0 || size_t(n) >= target.size()) return current;
        target.resize(size_t(n));
        if (target[0] != '/') {
            const size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
        current = target;
    }
    return current;
}

bool GetFolderId(const std::string& folder, FolderId& id) {
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id.volume = uint64_t(st.st_dev);
    id.index = uint64_t(st.st_ino);
    return true;
}

std::string NativePluginPath(const std::string& path) { return path; }

StdoutToStderr::StdoutToStderr() {
    std::fflush(stdout);
    // Close-on-exec: a helper the program starts (the clipboard tool stays running)
    // must not hold the real standard output open.
    saved_ = fcntl(1, F_DUPFD_CLOEXEC, 0);
    Resume();
}

StdoutToStderr::~StdoutToStderr() {
    Pause();
    if (saved_ >= 0) close(int(saved_));
}

void StdoutToStderr::Pause() {
    if (!active_ || saved_ < 0) return;
    std::fflush(stdout);
    dup2(int(saved_), 1);
    active_ = false;
}

void StdoutToStderr::Resume() {
    if (active_ || saved_ < 0) return;
    std::fflush(stdout);
    active_ = dup2(2, 1) >= 0;
}

}  // namespace plat
