// Preview benchmark (a measurement, never a test): the time from the last key typed
// into the editor page to the preview shown, for a sample folder of 200 files whose
// lines read four fileprops.wdx fields each. The pause after typing (300 ms by
// default) is left out: the preview is asked for at once, as the Double Commander
// view does, so the number is the render and its hand-over alone.
//
//   build/linux/bin/preview_bench [runs]        (default 50 runs; prints the median)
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
#include <fstream>
#include <vector>

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

int main(int argc, char** argv) {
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
    for (int i = 0; i < 200; ++i)
        Write(sample + "file" + std::to_string(1000 + i) + ".txt", std::string(size_t(i * 37 % 4000), 'x') + "\n");
    Write(tc + "Fieldscribe.ini", "[Main]\nKnownPlugin=1\nWdxFolder=" + bin + "\n[PluginList]\nfileprops.wdx=" +
                                      bin + "fileprops.wdx\n");
    Write(tc + "Scheme.ini", "[Bench]\nuse=ce\nname=%N\nwdxinfo=@Mod=Size.kbytes@fileprops.wdx->R;"
                             "@Mod=Modified@fileprops.wdx;@Mod=Lines@fileprops.wdx;@Mod=Type@fileprops.wdx\n");
    plat::SetMessageHandler([](const std::string&, const std::string&, unsigned) { return int(plat::IdOk); });

    fs::DialogModule().ContPlugPath = tc + "contplug.ini";
    fs::PrepareDialogPreview(bin + "Fieldscribe.wcx", sample);
    fstest::NullDialogView view;
    fs::ConfigForm dialog(view, bin + "Fieldscribe.wcx");
    dialog.SetPreviewPause(fs::PreviewWorker::Duration(0));
    dialog.FormCreate();
    for (size_t i = 0; i < dialog.ListBox1.Items.size(); ++i)
        if (dialog.ListBox1.Items[i] == "Bench") dialog.ListBox1.ItemIndex = int(i);
    dialog.ListBox1Click();
    dialog.SelectPage(1);
    dialog.WaitForFieldMenu();
    dialog.WaitForPreview();
    if (dialog.Memo2.Items.size() != fs::ConfigForm::kPreviewLines + 1) {
        std::fprintf(stderr, "unexpected preview of %zu lines\n", dialog.Memo2.Items.size());
        return 1;
    }

    std::vector<double> ms;
    const std::string base = dialog.Edit5.Text;
    for (int r = 0; r < runs; ++r) {
        // One key: the name template grows by a character, then shrinks again.
        dialog.Edit5.Text = (r % 2) ? base : base + "x";
        const auto start = std::chrono::steady_clock::now();
        dialog.EditorChange();
        dialog.WaitForPreview();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("preview of %zu lines from 200 entries, 4 fileprops fields each: median %.2f ms, "
                "min %.2f ms, max %.2f ms over %d keys (plus the %lld ms pause after typing)\n",
                fs::ConfigForm::kPreviewLines, ms[ms.size() / 2], ms.front(), ms.back(), runs,
                static_cast<long long>(fs::PreviewWorker::kPause.count()));
    dialog.CloseDialog();
    return 0;
}
