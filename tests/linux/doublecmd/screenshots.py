"""Pictures of the configuration dialog's three pages inside Double Commander, with the
examples' settings and schemes and the sample content plug-in.

usage: screenshots.py <folder with Fieldscribe.wcx, fileprops.wdx and Lng/> <examples>
                      <output folder> <display>"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dcdrive import PAGE_LEFT, PATIENCE, Display, DoubleCommander, wait_for, write_config  # noqa: E402

PAGES = ("linux-page1-schemes", "linux-page2-editor", "linux-page3-custom-columns")
# The shipped languages, each with the suffix of its pictures and its picker's title.
LANGUAGES = (("English.lng", "", "Pick a plug-in field"),
             ("German.lng", "-de", "Plugin-Feld auswählen"),
             ("French.lng", "-fr", "Choisir un champ de plugin"))


def main():
    build_bin, examples, out = sys.argv[1], sys.argv[2], sys.argv[3]
    display_number = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[4] else None
    work = tempfile.mkdtemp(prefix="fs-shots.")
    try:
        plugin = os.path.join(work, "plugins", "fieldscribe")
        os.makedirs(os.path.join(plugin, "Lng"))
        for name in ("Fieldscribe.wcx", "fileprops.wdx"):
            shutil.copy(os.path.join(build_bin, name), plugin)
        for name in os.listdir(os.path.join(build_bin, "Lng")):
            shutil.copy(os.path.join(build_bin, "Lng", name), os.path.join(plugin, "Lng"))
        # The sample folder the editor's preview lists, as the package installs it.
        shutil.copytree(os.path.join(build_bin, "Sample"), os.path.join(plugin, "Sample"))
        config = os.path.join(work, "config")
        src = os.path.join(work, "photos")
        os.makedirs(src)
        open(os.path.join(src, "holiday.jpg"), "w").write("x")
        write_config(config, src, work, [("lst", os.path.join(plugin, "Fieldscribe.wcx"), 279)])
        shutil.copy(os.path.join(examples, "Scheme.ini"), config)
        with open(os.path.join(examples, "Fieldscribe.ini"), encoding="utf-8") as f:
            settings = f.read()
        settings += "fileprops.wdx=%s\n" % os.path.join(plugin, "fileprops.wdx")
        os.makedirs(out, exist_ok=True)
        with Display(display_number) as d:
            with DoubleCommander(d, config, os.path.join(work, "doublecmd.log")) as dc:
                dc.focus_left_panel()
                d.key("End")  # the photo, not ".."
                d.key("alt+F5")
                pack = wait_for(lambda: d.windows("^Pack files$"), PATIENCE, "the Pack dialog")[0]
                for language, suffix, picker_title in LANGUAGES:
                    # The language the dialog opens with, as the chooser would store it.
                    with open(os.path.join(config, "Fieldscribe.ini"), "w", encoding="utf-8") as f:
                        f.write(settings.replace("Language=English.lng", "Language=" + language))
                    d.key("alt+f", window=pack)
                    dialog = wait_for(lambda: d.windows("^Fieldscribe$"), PATIENCE, "the dialog")[0]
                    time.sleep(1.5)
                    x, y, w, h = d.geometry(dialog)
                    # The form's 760 units wide, scaled by the host to the screen.
                    scale = w / 760.0
                    for page, name in enumerate(PAGES):
                        d.click(int((6 + 164 * page + 80) * scale), int(18 * scale), window=dialog)
                        time.sleep(1.5)
                        shot = os.path.join(out, name + suffix + ".png")
                        d.screenshot(dialog, shot)
                        print(shot)
                        if page == 0 and not suffix:
                            # The language chooser opened: its list is a window of its
                            # own, so the screen's area under the dialog is taken.
                            d.click(int((PAGE_LEFT + 320 + 190) * scale), int((34 + 76 + 10) * scale), window=dialog)
                            time.sleep(1.5)
                            shot = os.path.join(out, "linux-language-chooser.png")
                            subprocess.run(["import", "-window", "root", "-crop",
                                            "%dx%d+%d+%d" % (int(560 * scale), int(240 * scale), x, y), shot],
                                           env=d.env(), check=True, capture_output=True)
                            print(shot)
                            # The list closes with a click on the chooser's button
                            # (Escape could reach the dialog's cancel button).
                            d.click(int((PAGE_LEFT + 320 + 190) * scale), int((34 + 76 + 10) * scale), window=dialog)
                            time.sleep(0.5)
                        if page != 1:
                            continue
                        # The field picker, from the "+" beside the field template.
                        d.click(int((PAGE_LEFT + 398 + 11) * scale), int((34 + 154 + 9) * scale), window=dialog)
                        picker = wait_for(lambda: d.windows("^%s$" % picker_title), PATIENCE,
                                          "the field picker")[0]
                        time.sleep(1.0)
                        shot = os.path.join(out, "linux-field-picker" + suffix + ".png")
                        d.screenshot(picker, shot)
                        print(shot)
                        d.key("Escape", window=picker)
                        wait_for(lambda: not d.windows("^%s$" % picker_title), PATIENCE,
                                 "the picker to close")
                    d.click(int((325 + 55) * scale), int((610 + 20) * scale), window=dialog)  # Close
                    wait_for(lambda: not d.windows("^Fieldscribe$"), PATIENCE, "the dialog to close")
                d.key("Escape", window=pack)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
