// Linux: standard error as a terminal whose last line a program may rewrite.
#include "Terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// 0 when the window size cannot be read, as when standard error is a file or a pipe; otherwise the
// column count the terminal reports.
size_t StandardErrorColumns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool WriteTerminal(std::string_view text) {
    // write may take only part of the text, so the loop drops what was written and sends the rest.
    // It retries after a signal (EINTR) and gives up on any other error or on a zero-byte write.
    while (!text.empty()) {
        const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}

bool StandardStreamsOpen() {
    // True when either descriptor is open: F_GETFD returns -1 on a closed one.
    return fcntl(STDOUT_FILENO, F_GETFD) != -1 || fcntl(STDERR_FILENO, F_GETFD) != -1;
}

bool StandardOutputIsConsole() { return false; }

bool WriteStandardOutputConsole(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace plat
