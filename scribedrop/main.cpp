#include "Platform.h"
#include "Scribedrop.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Ctrl+C or a request to stop leaves no temporary file behind.
    plat::ExitCleanlyOnInterrupt(scribedrop::kExitInterrupted, &scribedrop::SayInterrupted);
    try {
        const scribedrop::StringList args = plat::ProgramArguments(argc, argv);
        return scribedrop::Run(args, fs::ExtractFilePath(plat::HostProgramPath()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribedrop: %s\n", e.what());
        return scribedrop::kExitUnexpected;
    }
}
