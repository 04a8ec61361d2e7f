// The portable half of the platform layer: replaceable handlers and the name
// matching shared by both directory searches.
#include "Platform.h"
#include "HostUi.h"
#include "PlatformInternal.h"
#include "DirectoryReader.h"
#include "AsciiCase.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace plat {
namespace {

// One mutex guards all four handler slots: message, folder chooser, file chooser and shell opener.
std::mutex& HandlerLock() {
    static std::mutex m;
    return m;
}
MessageHandler& MessageHandlerSlot() {
    static MessageHandler h;
    return h;
}
FolderChooser& FolderChooserSlot() {
    static FolderChooser c;
    return c;
}

using HostMessageFn = int (*)(const char*, const char*, unsigned);


// Only the last '*' is remembered. On a mismatch the mask restarts after it and the name one byte
// further on. For mask "a*c" and name "abxc": 'c' fails against 'b', then against 'x', then
// matches the final 'c'. '?' stands for exactly one byte, and only ASCII letters are compared
// without case.
bool MatchFrom(const char* mask, const char* name) {
    // Iterative wildcard match with single backtracking point for '*'.
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
            continue;
        }
        if (*mask && (*mask == '?' || FoldAscii(*mask) == FoldAscii(*name))) {
            ++mask;
            ++name;
            continue;
        }
        if (!starMask) return false;
        mask = starMask;
        name = ++starName;
    }
    while (*mask == '*') ++mask;
    return *mask == '\0';
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    // "*.*" is taken as every name, including one without a dot, which MatchFrom would reject.
    if (mask == "*.*" || mask == "*") return true;
    return MatchFrom(mask.c_str(), name.c_str());
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    // The block callback answers true so reading goes on to the end.
    return ReadFileInBlocks(path, [&out](std::string_view block) {
        out.append(block);
        return true;
    });
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error,
                     WriteFailure* failure) {
    // Each step runs only when the one before it succeeded, so `error` and `failure` come from the
    // first step that failed.
    AtomicFileWriter writer;
    return writer.Open(path, error, failure) && writer.Write(bytes, error, failure) &&
           writer.Commit(error, failure);
}

// The start of Open and the writer's answers after a failure, the same on every system.
void AtomicFileWriter::Begin(const std::string& requested, WriteFailure* failure) {
    // Whatever an earlier Open left behind is dropped, and the old failure is forgotten before the
    // new attempt.
    Abort();
    failedKind_ = WriteFailure::None;
    failedError_.clear();
    written_ = flushStarted_ = 0;
    if (failure) *failure = WriteFailure::None;
    // Through a symbolic link the file it names is replaced (temporary file beside it),
    // never the link itself.
    path_ = ResolveLinkTarget(requested);
}

bool AtomicFileWriter::Fail(WriteFailure kind, const char* what, const std::string& reason,
                            std::string& error, WriteFailure* failure) {
    // Abort runs before the record is kept. Later calls then find the writer closed and, through
    // NotOpen, repeat this same message and kind.
    Abort();
    failedKind_ = kind;
    failedError_ = std::string(what) + " " + path_ + ": " + reason;
    error = failedError_;
    if (failure) *failure = kind;
    return false;
}

bool AtomicFileWriter::NotOpen(std::string& error, WriteFailure* failure) const {
    // A Write or Commit after a failed step reports that step's cause, not a generic "not open".
    if (failedKind_ != WriteFailure::None) {
        error = failedError_;
        if (failure) *failure = failedKind_;
    } else {
        error = "Cannot write file " + path_ + ": the file is not open";
        if (failure) *failure = WriteFailure::Write;
    }
    return false;
}

namespace {
std::atomic<uint64_t> g_namesRead{0};
}  // namespace

// Relaxed ordering is enough: the count orders no other data and is only read for tests.
void CountNamesRead(uint64_t names) { g_namesRead.fetch_add(names, std::memory_order_relaxed); }

uint64_t DirectoryNamesRead() { return g_namesRead.load(std::memory_order_relaxed); }

bool ListingNameBefore(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t k = 0; k < common; ++k) {
        unsigned char ca = static_cast<unsigned char>(a[k]), cb = static_cast<unsigned char>(b[k]);
        if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
        // Letters fold to upper case, then bytes compare unsigned. "abc" comes before "ABD" (C <
        // D), and "a" before "_" because 'A' (0x41) is below '_' (0x5F).
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached only when names are equal without case. "A" then comes before "a".
    return a < b;
}

// A plain file with no hidden or system flag passes any attrs. A flagged entry needs its flag's
// bit.
bool PassesAttributeFilter(const DirEntry& e, unsigned attrs) {
    if (e.isDirectory && !(attrs & AttrDirectory)) return false;
    if (e.hidden && !(attrs & AttrHidden)) return false;
    if (e.system && !(attrs & AttrSystem)) return false;
    return true;
}

int ShowMessage(const std::string& text, const std::string& caption, unsigned flags) {
    // The handler is copied under the lock and called outside it. A handler that calls
    // SetMessageHandler therefore does not block on the lock.
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        handler = MessageHandlerSlot();
    }
    if (handler) return handler(text, caption, flags);
    // The order is: installed handler, host message box, the program's kHostMessageExport function
    // if found, then the system box.
    if (int answer = 0; ShowHostMessage(text, caption, flags, answer)) return answer;
    if (auto host = reinterpret_cast<HostMessageFn>(ProgramSymbol(kHostMessageExport)))
        return host(text.c_str(), caption.c_str(), flags);
    return SystemMessageBox(text, caption, flags);
}

void SetMessageHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerLock());
    MessageHandlerSlot() = std::move(handler);
}

bool ChooseFolder(const std::string& caption, std::string& folder, bool clicked) {
    FolderChooser chooser;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        chooser = FolderChooserSlot();
    }
    if (chooser) return chooser(caption, folder);
    // `clicked` reaches only the system chooser; an installed chooser never sees it.
    return SystemChooseFolder(caption, folder, clicked);
}

void SetFolderChooser(FolderChooser chooser) {
    std::lock_guard<std::mutex> lock(HandlerLock());
    FolderChooserSlot() = std::move(chooser);
}

int SafeAnswer(unsigned flags) {
    // Only the low four bits choose the buttons. Yes/No and Yes/No/Cancel answer No, OK/Cancel
    // answers Cancel, and anything else OK.
    switch (flags & 0x0F) {
        case MsgYesNoCancel:
        case MsgYesNo:
            return IdNo;
        case MsgOkCancel:
            return IdCancel;
        default:
            return IdOk;
    }
}

}  // namespace plat

// ---- file chooser and shell open -------------------------------------------------------

namespace plat {
namespace {

FileChooser& FileChooserSlot() {
    static FileChooser c;
    return c;
}
ShellOpener& ShellOpenerSlot() {
    static ShellOpener o;
    return o;
}

}  // namespace

bool ChooseFile(const std::string& filter, const std::string& initialFolder, std::string& path) {
    FileChooser chooser;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        chooser = FileChooserSlot();
    }
    // As with messages, the chooser is copied under the lock and called outside it.
    if (chooser) return chooser(filter, initialFolder, path);
    return SystemChooseFile(filter, initialFolder, path);
}

void SetFileChooser(FileChooser chooser) {
    std::lock_guard<std::mutex> lock(HandlerLock());
    FileChooserSlot() = std::move(chooser);
}

bool ShellOpen(const std::string& target) {
    ShellOpener opener;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        opener = ShellOpenerSlot();
    }
    // An installed opener replaces the system's entirely; its answer is returned as it stands.
    if (opener) return opener(target);
    return SystemShellOpen(target);
}

void SetShellOpener(ShellOpener opener) {
    std::lock_guard<std::mutex> lock(HandlerLock());
    ShellOpenerSlot() = std::move(opener);
}

// The entries alone, for callers that treat an unreadable folder as an empty one.
std::vector<DirEntry> ListDirectory(const std::string& folder, const std::string& mask,
                                    unsigned attrs, bool kindsOnly) {
    std::vector<DirEntry> entries;
    std::string reason;
    // The result and reason are dropped, leaving whatever entries ReadDirectory put in `entries`.
    ReadDirectory(folder, mask, attrs, kindsOnly, entries, reason);
    return entries;
}

}  // namespace plat
