// The options entry point on Windows: the configuration dialog, modal over the host's
// window.
#include "Win32View.h"
#include "exports.h"

namespace fs {

void RunConfigurePacker(void* parent) {
    // The host's contplug.ini lies beside the default settings file it named.
    const std::string contPlug = Cut(ExtractFilePath(Module().DefaultIniName) + "contplug.ini", 260);
    win32view::RunConfigurationDialog(static_cast<HWND>(parent), contPlug);
}

}  // namespace fs
