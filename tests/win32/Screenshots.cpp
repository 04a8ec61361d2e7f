// Takes the pictures of the configuration dialog kept in docs/screenshots: the three
// pages in each shipped language and the field picker menu, as BMP files that scripts/screenshots turns into
// PNG. Usage: Fieldscribe_screenshots <output folder> <examples folder> [<fixture folder>]
// The fixture folder (a temporary one by default) is where the pictured settings live,
// so its name shows in the pictures.
#include "DialogDriver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <fstream>

using namespace fstest;
using namespace fstest::gui;

namespace {

// Waits until the picture stops changing: the windows have finished painting.
void Shoot(const RECT& area, const std::string& path) {
    WriteFile(path, SettledCapture(area));
    std::printf("%s\n", path.c_str());
}

RECT WindowArea(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// A Total Commander folder with its custom column sets, the sample content plug-in,
// the example schemes and settings that have been through a first opening. Returns
// the default settings name a host would hand over.
std::string Fixture(const std::string& folder, const std::string& examples) {
    const std::string wdx = Join(folder, "plugins/wdx/fileprops");
    MakeDir(wdx);
    WriteFile(Join(wdx, "fileprops.wdx"), ReadFile(BinFile(WdxName("fileprops"))));
    WriteFile(Join(folder, "Scheme.ini"), ReadFile(Join(examples, "Scheme.ini")));
    WriteFile(Join(folder, "wincmd.ini"),
              "[CustomFields]\nTitles=Sizes and dates|Lines\n"
              "Contents1=[=fileprops.Name]\\n[=fileprops.Extension]\\n[=fileprops.Size.kbytes]"
              "\\n[=fileprops.Modified]\\n[=fileprops.Attributes]\n"
              "Contents2=[=fileprops.Name]\\n[=fileprops.Lines]\n");
    WriteFile(Join(folder, "Fieldscribe.ini"),
              "[Main]\nRememberLast=1\nCheckBeforeSave=1\nAssocSchemExt=1\nKnownPlugin=1\n"
              "LastScheme=Inventory\nLanguage=English.lng\nWdxFolder=" + Join(folder, "plugins/wdx") +
                  "\nTCIni=" + Join(folder, "wincmd.ini") + "\n[PluginList]\nfileprops.wdx=" +
                  Join(wdx, "fileprops.wdx") + "\n");
    // A folder of the user's, packed from once, which the editor's preview then lists.
    const std::string holiday = Join(folder, "Holiday");
    MakeDir(Join(holiday, "day 2"));
    for (const char* name : {"beach.jpg", "notes.txt", "route.gpx", "day 2/harbour.jpg", "day 2/market.jpg"})
        WriteFile(Join(holiday, name), std::string(std::strlen(name) * 700, 'x'));
    return Join(folder, "pkplugin.ini");
}

// The files of the fixture's "Holiday" folder, as the host hands them to a packing run.
const std::vector<std::string> kHoliday = {"beach.jpg", "notes.txt", "route.gpx", "day 2\\",
                                           "day 2\\harbour.jpg", "day 2\\market.jpg"};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <examples folder> [<fixture folder>]\n",
                     argv[0]);
        return 2;
    }
    const std::string out = argv[1], examples = argv[2];
    TempDir dir;
    PluginHost plugin;
    if (!plugin.loaded()) {
        std::fprintf(stderr, "cannot load %s\n", WcxName().c_str());
        return 1;
    }
    const std::string folder = argc > 3 ? std::string(argv[3]) : dir.path();
    plugin.SetDefaultParams(Fixture(folder, examples));
    plugin.Pack(Join(folder, "Holiday.lst"), Join(folder, "Holiday") + "\\", kHoliday);
    HostWindow host;
    bool done = false;
    // The pages in each shipped language, chosen as a user does; the field picker once.
    const struct {
        const char* file;
        const char* suffix;
    } languages[] = {{"English.lng", ""}, {"French.lng", "-fr"}, {"German.lng", "-de"}};
    const bool appeared = RunDialog(plugin, host, [&](HWND dialog, DWORD ui) {
        HWND tabs = Control(dialog, kPageControlId);
        HWND chooser = Control(dialog, ComboBoxId(1));
        for (const auto& language : languages) {
            const std::string suffix = language.suffix;
            ClickTab(tabs, 0);
            const int index = IndexOf(ListItems(chooser, true), LanguageEntry(language.file));
            if (index < 0) return;
            SelectInCombo(chooser, index);
            Shoot(WindowArea(dialog), Join(out, "page1-schemes" + suffix + ".bmp"));

            ClickTab(tabs, 1);
            HWND picker = Control(dialog, ButtonId(11));
            WaitUntil([&] { return IsWindowEnabled(picker) != FALSE; });
            WaitUntil([&] { return !Text(Control(dialog, MemoId(2))).empty(); });
            Shoot(WindowArea(dialog), Join(out, "page2-editor" + suffix + ".bmp"));

            if (suffix.empty()) {
                // The field picker, opened under the mouse on its button, with the units
                // of a field unfolded.
                MouseClick(CentreOf(picker));
                WaitUntil([&] { return Menus(ui).size() == 1; });
                const auto top =
                    reinterpret_cast<HMENU>(SendMessageA(Menus(ui).front(), MN_GETHMENU, 0, 0));
                MouseClick(MenuEntry(top, 0));
                WaitUntil([&] { return Menus(ui).size() == 2; });
                MouseClick(MenuEntry(GetSubMenu(top, 0), 2));  // the units of the third field
                std::vector<HWND> menus;
                WaitUntil([&] { return (menus = Menus(ui)).size() >= 3; });
                RECT all = WindowArea(dialog);
                for (HWND menu : menus) {
                    const RECT r = WindowArea(menu);
                    UnionRect(&all, &all, &r);
                }
                Shoot(all, Join(out, "field-picker.bmp"));
                // One Escape closes one level.
                for (size_t open = Menus(ui).size(); open > 0; --open) {
                    PressKey(ui, dialog, VK_ESCAPE);
                    WaitUntil([&] { return Menus(ui).size() < open; });
                }
            }

            ClickTab(tabs, 2);
            Select(Control(dialog, ListBoxId(2)), 0);
            Shoot(WindowArea(dialog), Join(out, "page3-custom-columns" + suffix + ".bmp"));
        }
        // The next opening starts in English again.
        ClickTab(tabs, 0);
        SelectInCombo(chooser, IndexOf(ListItems(chooser, true), LanguageEntry("English.lng")));

        // A scheme named and written in CJK, saved: the editor shows it as typed.
        ClickTab(tabs, 1);
        Click(Control(dialog, ButtonId(8)));  // clear all
        Type(Control(dialog, EditId(1)), "写真の一覧");
        Replace(Control(dialog, EditId(2)), ".txt");
        Click(Control(dialog, CheckBoxId(3)));
        Replace(Control(dialog, EditId(5)), "名前: %N");
        Click(Control(dialog, ButtonId(6)));  // save
        Shoot(WindowArea(dialog), Join(out, "page2-cjk-scheme.bmp"));
        Click(Control(dialog, ButtonId(2)));
        done = true;
    });
    return appeared && done ? 0 : 1;
}
