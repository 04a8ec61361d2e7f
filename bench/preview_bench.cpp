// Preview benchmark (a measurement, never a test): the time from the last key typed
// into the editor page to the preview shown. The pause after typing (300 ms by
// default) is left out: the preview is asked for at once, as the Double Commander
// view does, so the number is the render and its hand-over alone.
//
//   build/linux/bin/preview_bench [runs]
//       a sample folder of 200 files whose lines read four fileprops.wdx fields each
//       (default 50 runs; prints the median)
//   build/linux/bin/preview_bench --entries N [runs]
//       a sample folder of N empty files (made once beside the build and kept), lines
//       of the name alone: the first preview (the dialog opening on that folder), then
//       the keys, and the growth of the process's peak memory (VmHWM, Linux) from
//       before the dialog opened
#include "ConfigForm.h"
#include "MakeFolders.h"
#include "NullDialogView.h"
#include "Platform.h"
#include "PreviewRun.h"
#include "Profile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The process's peak resident memory in kB (0 where /proc does not tell it).
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    long entries = 0;
    if (argc > 2 && std::strcmp(argv[1], "--entries") == 0) {
        entries = std::max(1L, std::atol(argv[2]));
        argc -= 2;
        argv += 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const char d = plat::PathDelim();
    const std::string bin = fs::ExtractFilePath(plat::ModulePath());
    const std::string root = bin + ".." + d + "preview-bench" + d;
    const std::string tc = root + "tc" + d, sample = root + "sample" + d;
    std::string error;
    if (!plat::MakeFolders(tc, error) || !plat::MakeFolders(sample, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string big = root + "big-" + std::to_string(entries) + d;
    if (entries > 0) {
        // Made once: a million files take minutes to create. A marker says it is whole.
        if (!plat::FileExists(big + ".whole")) {
            if (!plat::MakeFolders(big, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            std::printf("making %ld files in %s ...\n", entries, big.c_str());
            std::fflush(stdout);
            for (long i = 0; i < entries; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "entry%07ld.txt", (i * 7919) % entries);
                if (std::FILE* f = std::fopen((big + name).c_str(), "wb")) std::fclose(f);
            }
            Write(big + ".whole", "");
        }
        // A folder changed within the last seconds is read again at each key (its time
        // stamp could miss a change in the same tick): one made long ago is what a user
        // previews.
        std::filesystem::last_write_time(big, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    for (int i = 0; i < 200; ++i)
        Write(sample + "file" + std::to_string(1000 + i) + ".txt", std::string(size_t(i * 37 % 4000), 'x') + "\n");
    Write(tc + "Fieldscribe.ini", "[Main]\nKnownPlugin=1\nWdxFolder=" + bin + "\n[PluginList]\nfileprops.wdx=" +
                                      bin + "fileprops.wdx\n");
    Write(tc + "Scheme.ini", entries > 0 ? std::string("[Bench]\nuse=c\nname=%N\n")
                                         : std::string("[Bench]\nuse=ce\nname=%N\nwdxinfo=@Mod=Size.kbytes@fileprops.wdx->R;"
                                                       "@Mod=Modified@fileprops.wdx;@Mod=Lines@fileprops.wdx;@Mod=Type@fileprops.wdx\n"));
    plat::SetMessageHandler([](const std::string&, const std::string&, unsigned) { return int(plat::IdOk); });

    fs::DialogModule().ContentDefaultsFile = tc + "contplug.ini";
    fs::PrepareDialogPreview(bin + "Fieldscribe.wcx", entries > 0 ? big : sample);
    const long peakBefore = PeakKb();
    fstest::NullDialogView view;
    fs::ConfigForm dialog(view, bin + "Fieldscribe.wcx");
    dialog.SetPreviewPause(fs::PreviewWorker::Duration(0));
    dialog.FormCreate();
    for (size_t i = 0; i < dialog.schemeList.Items.size(); ++i)
        if (dialog.schemeList.Items[i] == "Bench") dialog.schemeList.ItemIndex = int(i);
    dialog.SchemeListClick();
    dialog.SelectPage(1);
    dialog.WaitForFieldMenu();
    const auto opened = std::chrono::steady_clock::now();
    dialog.WaitForPreview();
    const double firstMs = MsSince(opened);
    if (dialog.previewLines.Items.size() != fs::ConfigForm::kPreviewLines + 1) {
        std::fprintf(stderr, "unexpected preview of %zu lines after %.1f ms\n", dialog.previewLines.Items.size(), firstMs);
        return 1;
    }

    std::vector<double> ms;
    const std::string base = dialog.nameTemplate.Text;
    for (int r = 0; r < runs; ++r) {
        // One key: the name template grows by a character, then shrinks again.
        dialog.nameTemplate.Text = (r % 2) ? base : base + "x";
        const auto start = std::chrono::steady_clock::now();
        dialog.EditorChange();
        dialog.WaitForPreview();
        ms.push_back(MsSince(start));
        if (entries > 0 && (dialog.previewLines.Items.empty() || (dialog.previewLines.Items.front().back() == 'x') != (r % 2 == 0))) {
            std::fprintf(stderr, "the key did not show in the preview\n");
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    if (entries > 0) {
        std::printf("preview of %zu lines from a folder of %ld entries: first preview %.1f ms; keys: median %.2f ms, "
                    "min %.2f ms, max %.2f ms over %d keys (plus the %lld ms pause after typing); "
                    "peak memory growth %.1f MB\n",
                    fs::ConfigForm::kPreviewLines, entries, firstMs, ms[ms.size() / 2], ms.front(), ms.back(), runs,
                    static_cast<long long>(fs::PreviewWorker::kPause.count()), (PeakKb() - peakBefore) / 1024.0);
        dialog.CloseDialog();
        return 0;
    }
    std::printf("preview of %zu lines from 200 entries, 4 fileprops fields each: median %.2f ms, "
                "min %.2f ms, max %.2f ms over %d keys (plus the %lld ms pause after typing)\n",
                fs::ConfigForm::kPreviewLines, ms[ms.size() / 2], ms.front(), ms.back(), runs,
                static_cast<long long>(fs::PreviewWorker::kPause.count()));
    dialog.CloseDialog();
    return 0;
}
