// Shell command lines for the suites that check a listing with the system's own tools
// (sha256sum -c, python3 reading it back).
#pragma once

#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace fstest {

// Runs a shell command line; its exit code (128 when it did not exit).
inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A path quoted for the shell.
inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace fstest
