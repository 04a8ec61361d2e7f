// The options entry point where the system has no configuration window of its own
// (Windows has one, in dialog/win32/): inside a host that offers its dialog engine
// (Double Commander) the dialog is shown there; otherwise the user is told which files
// hold the settings and the schemes.
#include "exports.h"
#include "PreviewRun.h"

#include "ListingRun.h"
#include "HostUi.h"
#include "LfmView.h"
#include "Platform.h"

namespace fs {

void RunConfigurePacker(void* /*parent*/) {
    const plat::HostDialogEngine engine = plat::HostDialogs();
    if (engine.Usable()) {
        const std::string contPlug = Cut(ExtractFilePath(Module().DefaultIniName) + "contplug.ini", 260);
        PrepareDialogPreview(plat::ModulePath(), Module().LastSourceFolder);
        lfmview::RunConfigurationDialog({engine.DialogBoxLFM, engine.SendDlgMsg}, contPlug,
                                        plat::ModulePath());
        return;
    }
    ListingRun run;
    run.PrepareDefaults(Module().DefaultIniName);
    plat::ShowMessage("Fieldscribe has no configuration window on this system yet.\n"
                      "Edit the settings in " + run.Settings().FileName +
                          "\nand the schemes in " + run.Scheme().FileName + " by hand.",
                      "Fieldscribe", plat::MsgOk | plat::MsgIconInformation);
}

}  // namespace fs
