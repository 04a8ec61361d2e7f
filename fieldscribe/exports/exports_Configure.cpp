// The options entry point where the system has no configuration window (Windows has
// its own, in win32view/): it tells the user which files hold the settings and the
// schemes.
#include "exports.h"

#include "FileProcessing.h"
#include "Platform.h"

namespace fs {

void RunConfigurePacker(void* /*parent*/) {
    TFileProcess run;
    run.PrepareDefaults(Module().DefaultIniName);
    plat::ShowMessage("Fieldscribe has no configuration window on this system yet.\n"
                      "Edit the settings in " + run.Settings->FileName +
                          "\nand the schemes in " + run.Scheme->FileName + " by hand.",
                      "Field Scribe", plat::MsgOk | plat::MsgIconInformation);
}

}  // namespace fs
