// The extension entry points of hosts that offer the plug-in their user interface
// (Double Commander): its message box carries every message and question, its dialog
// engine the configuration dialog.
#include "exports.h"

#include "HostUi.h"

FS_EXPORT void ExtensionInitialize(dcx::tExtensionStartupInfo* info) {
    try {
        if (!info) return;
        plat::AttachHost(info);
        fs::Module().ExtensionHost = true;
        fs::RunFirstUseForHost();
    } catch (...) {
    }
}

FS_EXPORT void ExtensionFinalize(void* /*reserved*/) {
    plat::DetachHost();
    fs::Module().ExtensionHost = false;
}
