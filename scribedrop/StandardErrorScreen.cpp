#include "StandardErrorScreen.h"

#include "Terminal.h"

#include <chrono>
#include <cstdio>

namespace scribedrop {
namespace {

// Back to the line's start, and everything from there to its end erased.
const char kErase[] = "\r\x1b[K";

// A thread that speaks waits this long at most for another one: a terminal held by
// its user (Ctrl+S) must not keep an interruption from ending the program.
constexpr std::chrono::milliseconds kPatience(500);

}  // namespace

StandardErrorScreen& StandardErrorScreen::Instance() {
    static StandardErrorScreen screen;
    return screen;
}

size_t StandardErrorScreen::Columns() { return plat::StandardErrorColumns(); }

void StandardErrorScreen::Show(const std::string& line) {
    std::unique_lock<std::timed_mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock() || closed_) return;
    std::fflush(stderr);
    plat::WriteTerminal("\r" + line + "\x1b[K");
    shown_ = true;
}

void StandardErrorScreen::Clear() {
    std::unique_lock<std::timed_mutex> hold(lock_, kPatience);
    Erase();
}

void StandardErrorScreen::Say(const std::string& line) {
    std::unique_lock<std::timed_mutex> hold(lock_, kPatience);
    Erase();
    std::fprintf(stderr, "%s\n", line.c_str());
}

void StandardErrorScreen::Close() {
    std::unique_lock<std::timed_mutex> hold(lock_, kPatience);
    Erase();
    closed_ = true;
}

void StandardErrorScreen::Erase() {
    if (!shown_) return;
    plat::WriteTerminal(kErase);
    shown_ = false;
}

}  // namespace scribedrop
