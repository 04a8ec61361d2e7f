// Standard error as a terminal: a program may rewrite its last line in place (a
// carriage return, then the line, then ESC [ K to erase what is left of the old one).
#pragma once

#include <cstddef>
#include <string_view>

namespace plat {

// Whether standard error is a terminal that takes those sequences: on Linux a tty; on
// Windows a console, whose processing of them this call switches on (false where it
// cannot: an old console, a file, a pipe, Wine's standard error without a console).
bool StandardErrorIsTerminal();
// The terminal's width in columns; 0 when the system does not tell.
size_t StandardErrorColumns();
// Writes UTF-8 text to that terminal as it is, at once (on Windows as wide characters,
// so a name in any script shows, whatever the console's code page).
bool WriteTerminal(std::string_view text);

// Whether standard output or standard error leads anywhere: a console, a terminal, a
// file or a pipe. False only for a program started without any (on Windows a start
// from a window whose standard handles are not valid), which must show a message
// some other way to be seen at all.
bool StandardStreamsOpen();
// Whether standard output is a console that shows characters rather than bytes
// (Windows: a console draws bytes in its own code page, so UTF-8 must go to it as
// wide characters). Never elsewhere: a terminal takes the bytes as they are.
bool StandardOutputIsConsole();
// Writes UTF-8 text to that console as wide characters, so that every character
// shows whatever the console's code page. False when it cannot be written.
bool WriteStandardOutputConsole(std::string_view text);

}  // namespace plat
