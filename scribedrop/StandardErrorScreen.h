// Standard error, where the program speaks: the lines it says and, on a terminal, the
// progress line between them. Both the walk's thread and an interruption's speak
// here while the listing's thread updates the progress line, so one lock orders them.
#pragma once

#include "ProgressLine.h"

#include <mutex>
#include <string>

namespace scribedrop {

class StandardErrorScreen : public ProgressScreen {
public:
    // The process has one standard error.
    static StandardErrorScreen& Instance();

    size_t Columns() override;
    // "\r", the line, then the rest of the old one erased. Skipped when another
    // thread is speaking: the next update comes soon.
    void Show(const std::string& line) override;
    // Erases the progress line shown, if any; nothing at all otherwise.
    void Clear() override;
    // Says `line` and a line end, on a line of its own: a progress line shown goes
    // first. Without one these are exactly the bytes of the line.
    void Say(const std::string& line);
    // The program ends at once (an interruption): the progress line goes and never
    // comes back.
    void Close();

private:
    StandardErrorScreen() = default;
    // Erases the line shown; the lock is held.
    void Erase();

    std::timed_mutex lock_;
    bool shown_ = false, closed_ = false;
};

}  // namespace scribedrop
