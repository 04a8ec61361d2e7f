// What the editor page's preview asks of the listing engine: the first lines a scheme
// as typed would write for a sample folder. The dialog never renders a listing itself;
// the plug-in hands it a source that runs the packing run's own code.
#pragma once

#include "SchemeStore.h"
#include "TextUtil.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace fs {

struct PreviewRequest {
    SchemeStore Scheme;        // the record the editor page would save, as typed
    std::string SampleFolder;  // the folder whose entries are listed
    size_t MaxLines = 30;
    // Read on the interface thread when the request is made, so the worker never reads
    // the settings file while the dialog rewrites it.
    std::string SettingsFile;
    std::string ContentDefaultsFile;
    StringList PluginNames, PluginPaths;  // the catalogue
    std::string UnloadingFile;
};

// A mistake in the scheme that a listing would carry silently.
struct PreviewFault {
    enum class Kind { MalformedRange, UnknownModifier, UnknownPlugin, UnknownField, UnknownUnit, StrayPercent };
    std::string Item;  // the template item, as written
    Kind What;
};

struct PreviewResult {
    StringList Lines;  // at most MaxLines, without their line ends
    bool Cut = false;  // more lines would follow
    std::vector<PreviewFault> Faults;
    bool SampleUnreadable = false;  // the sample folder is gone or cannot be read
    // Why a run would refuse the scheme's header or footer file, naming it; empty when
    // it would not.
    std::string SchemeFileError;
};

// When a render is to give up: the newest request superseded it, the dialog closes,
// or its deadline passed. Checked between entries; a plug-in call is never interrupted.
class PreviewStop {
public:
    using Clock = std::chrono::steady_clock;
    PreviewStop(const std::atomic<bool>& flag, Clock::time_point deadline)
        : flag_(flag), deadline_(deadline) {}
    bool Requested() const {
        return Superseded() || Clock::now() >= deadline_ + excused_;
    }
    // Time that does not count against the deadline: reading the names of a big folder,
    // which is no entry's rendering, and without which no line can be shown.
    void Excuse(Clock::duration spent) const { excused_ += spent; }
    // A newer request came or the dialog closes: the deadline left out. Reading the
    // names of a big folder looks only at this, since a read cut short shows nothing
    // at all, and would again at every key.
    bool Superseded() const { return flag_.load(std::memory_order_acquire); }

private:
    const std::atomic<bool>& flag_;
    Clock::time_point deadline_;
    mutable Clock::duration excused_{};  // the worker's thread alone reads and changes it
};

class PreviewSource {
public:
    virtual ~PreviewSource() = default;
    // On the preview worker's thread, one call at a time. Content plug-ins it loads stay
    // loaded until the source is destroyed.
    virtual PreviewResult Render(const PreviewRequest& request, const PreviewStop& stop) = 0;
};

}  // namespace fs
