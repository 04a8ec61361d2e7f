// The options entry point on Windows: the configuration dialog, modal over the host's
// window.
#include "Win32View.h"
#include "exports.h"
#include "PreviewRun.h"
#include "Platform.h"

namespace fs {

void RunConfigurePacker(void* parent) {
    // The host's contplug.ini lies beside the default settings file it named.
    const std::string contPlug = Cut(ExtractFilePath(Module().DefaultIniName) + "contplug.ini", 260);
    PrepareDialogPreview(plat::ModulePath(), Module().LastSourceFolder);
    win32view::RunConfigurationDialog(static_cast<HWND>(parent), contPlug);
}

}  // namespace fs
