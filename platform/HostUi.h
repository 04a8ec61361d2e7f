// What a host program offers the plug-in for talking to the user: its message box and
// its dialog engine (Double Commander hands both over in ExtensionInitialize). While
// a host message box is set, plat::ShowMessage shows every message and question
// through it; without one the platform's own behaviour stays.
#pragma once

#include "HostExtensionApi.h"

#include <string>

namespace plat {

struct HostDialogEngine {
    dcx::tDialogBoxLFMProc DialogBoxLFM = nullptr;
    dcx::tDlgProc SendDlgMsg = nullptr;
    bool Usable() const { return DialogBoxLFM && SendDlgMsg; }
};

// Takes what the host offers from its start-up record, reading only the fields the
// record's size covers; a null record forgets the host.
void AttachHost(const dcx::tExtensionStartupInfo* info);
void DetachHost();

// The host's message box, or null.
dcx::tMessageBoxProc HostMessageBox();
void SetHostMessageBox(dcx::tMessageBoxProc proc);
// Shows a message through the host's message box; false when there is none.
bool ShowHostMessage(const std::string& text, const std::string& caption, unsigned flags,
                     int& answer);

// Asks for a line of text in the host's input box, `value` shown first; false when
// there is no such box or the user cancelled. The host has no file or folder chooser
// of its own: this one serves in their place.
bool AskHostForText(const std::string& caption, const std::string& prompt, std::string& value);
void SetHostInputBox(dcx::tInputBoxProc proc);

HostDialogEngine HostDialogs();
void SetHostDialogs(const HostDialogEngine& engine);

// The folders the host named: where the plug-in lies and where its settings belong.
// Empty when no host named them.
std::string HostPluginDir();
std::string HostPluginConfDir();

}  // namespace plat
