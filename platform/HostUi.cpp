// The host's user interface as handed over at start-up.
#include "HostUi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Both boxes are atomics, so ShowHostMessage and AskHostForText read them without the lock. The
// dialog engine and the two folders sit behind Lock().
std::atomic<dcx::tMessageBoxProc> g_messageBox{nullptr};
std::atomic<dcx::tInputBoxProc> g_inputBox{nullptr};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// Function-local statics, built on first use.
HostDialogEngine& Dialogs() {
    static HostDialogEngine e;
    return e;
}
std::string& PluginDir() {
    static std::string s;
    return s;
}
std::string& ConfDir() {
    static std::string s;
    return s;
}

// A fixed text field of the record, up to its first NUL or its end.
std::string FieldText(const char* field, size_t capacity) {
    // strnlen stops at the capacity, so a field that fills its array without a NUL is never read
    // past its end.
    return std::string(field, strnlen(field, capacity));
}

}  // namespace

void AttachHost(const dcx::tExtensionStartupInfo* info) {
    if (!info) return DetachHost();
    // Everything is gathered into locals first. A field lying past StructSize stays null or empty.
    HostDialogEngine engine;
    std::string pluginDir, confDir;
    if (DCX_HOLDS(*info, PluginDir)) pluginDir = FieldText(info->PluginDir, dcx::kMaxPath);
    if (DCX_HOLDS(*info, PluginConfDir)) confDir = FieldText(info->PluginConfDir, dcx::kMaxPath);
    dcx::tMessageBoxProc box = DCX_HOLDS(*info, MessageBox) ? info->MessageBox : nullptr;
    dcx::tInputBoxProc input = DCX_HOLDS(*info, InputBox) ? info->InputBox : nullptr;
    if (DCX_HOLDS(*info, DialogBoxLFM)) engine.DialogBoxLFM = info->DialogBoxLFM;
    if (DCX_HOLDS(*info, SendDlgMsg)) engine.SendDlgMsg = info->SendDlgMsg;
    {
        // Engine and folders are replaced under one lock, so a reader never sees the engine of one
        // record with the folders of another.
        std::lock_guard<std::mutex> lock(Lock());
        Dialogs() = engine;
        PluginDir() = pluginDir;
        ConfDir() = confDir;
    }
    // The boxes are published after the locked part, each on its own. A reader may see one updated
    // before the other.
    g_messageBox.store(box);
    g_inputBox.store(input);
}

void DetachHost() {
    g_messageBox.store(nullptr);
    g_inputBox.store(nullptr);
    std::lock_guard<std::mutex> lock(Lock());
    Dialogs() = HostDialogEngine();
    PluginDir().clear();
    ConfDir().clear();
}

dcx::tMessageBoxProc HostMessageBox() { return g_messageBox.load(); }
void SetHostMessageBox(dcx::tMessageBoxProc proc) { g_messageBox.store(proc); }

bool ShowHostMessage(const std::string& text, const std::string& caption, unsigned flags,
                     int& answer) {
    const dcx::tMessageBoxProc box = g_messageBox.load();
    if (!box) return false;
    // The host's signature takes writable texts; it only reads them.
    std::string t = text, c = caption;
    // The copies give the host writable buffers without touching the caller's strings.
    answer = box(t.data(), c.data(), int32_t(flags));
    return true;
}

void SetHostInputBox(dcx::tInputBoxProc proc) { g_inputBox.store(proc); }

bool AskHostForText(const std::string& caption, const std::string& prompt, std::string& value) {
    const dcx::tInputBoxProc box = g_inputBox.load();
    if (!box) return false;
    // The answer comes back in the buffer that holds the value shown, a path's room.
    std::vector<char> buffer(dcx::kMaxPath, '\0');
    // At most kMaxPath-1 bytes are copied, so the buffer keeps a terminating NUL. A 20000-byte
    // value shows as its first 16383 bytes.
    std::memcpy(buffer.data(), value.data(), std::min(value.size(), buffer.size() - 1));
    std::string c = caption, p = prompt;
    // A zero answer counts as cancel, and `value` is left as it was.
    if (box(c.data(), p.data(), 0, buffer.data(), int32_t(buffer.size())) == 0) return false;
    // Guards against a host that filled the whole buffer without a terminator.
    buffer.back() = '\0';
    value = buffer.data();
    return true;
}

// Returns a copy, so the caller uses the engine outside the lock.
HostDialogEngine HostDialogs() {
    std::lock_guard<std::mutex> lock(Lock());
    return Dialogs();
}
void SetHostDialogs(const HostDialogEngine& engine) {
    std::lock_guard<std::mutex> lock(Lock());
    Dialogs() = engine;
}

std::string HostPluginDir() {
    std::lock_guard<std::mutex> lock(Lock());
    return PluginDir();
}
std::string HostPluginConfDir() {
    std::lock_guard<std::mutex> lock(Lock());
    return ConfDir();
}

}  // namespace plat
