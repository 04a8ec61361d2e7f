"""Fieldscribe in the real Double Commander, on a private X display: registered in a
fresh configuration folder, packing a selection whose names hold blanks and non-ASCII
characters, packing again onto the listing (the overwrite question answered No, then
Yes), the configuration dialog opened, worked and closed, and its preview following what
is typed into the editor. Each story starts its own
program run; a run that does not come up in time is retried.

usage: test_doublecmd.py <folder with Fieldscribe.wcx, fileprops.wdx and Lng/> <display>"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dcdrive import PAGE_LEFT, PATIENCE, Display, DoubleCommander, Failure, wait_for, write_config  # noqa: E402

# The listing of the selection, as the starter scheme "Paths" writes it: the host hands
# over the entries in its own order, folders expanded by itself.
EXPECTED = ("plain.txt\r\n"
            "with blank.txt\r\n"
            "\u00dcbergr\u00f6\u00dfe \u20ac.txt\r\n"
            "sub dir/\r\n"
            "sub dir/inner.txt\r\n").encode("utf-8")
EXPECTED_AGAIN = ("new file.txt\r\n"
                  "plain.txt\r\n"
                  "with blank.txt\r\n"
                  "\u00dcbergr\u00f6\u00dfe \u20ac.txt\r\n"
                  "sub dir/\r\n"
                  "sub dir/inner.txt\r\n").encode("utf-8")


class Stage:
    def __init__(self, build_bin, display):
        self.work = tempfile.mkdtemp(prefix="fs-doublecmd.")
        self.display = display
        self.plugin = os.path.join(self.work, "plugins", "fieldscribe")
        os.makedirs(os.path.join(self.plugin, "Lng"))
        for name in ("Fieldscribe.wcx", "fileprops.wdx"):
            shutil.copy(os.path.join(build_bin, name), self.plugin)
        for name in os.listdir(os.path.join(build_bin, "Lng")):
            shutil.copy(os.path.join(build_bin, "Lng", name), os.path.join(self.plugin, "Lng"))
        # The sample folder the editor's preview lists, installed beside the plug-in.
        shutil.copytree(os.path.join(build_bin, "Sample"), os.path.join(self.plugin, "Sample"))
        self.src = os.path.join(self.work, "src")
        self.out = os.path.join(self.work, "out")
        os.makedirs(os.path.join(self.src, "sub dir"))
        os.makedirs(self.out)
        for name, text in (("plain.txt", "a\n"), ("with blank.txt", "bb\n"),
                           ("\u00dcbergr\u00f6\u00dfe \u20ac.txt", "ccc\n"),
                           ("sub dir/inner.txt", "x")):
            with open(os.path.join(self.src, name), "w", encoding="utf-8") as f:
                f.write(text)
        self.config = os.path.join(self.work, "config")
        write_config(self.config, self.src, self.out,
                     [("lst", os.path.join(self.plugin, "Fieldscribe.wcx"), 279)])
        self.target = os.path.join(self.out, "listing.lst")
        self.log = os.path.join(self.work, "doublecmd.log")

    def run(self):
        return DoubleCommander(self.display, self.config, self.log)

    def cleanup(self):
        shutil.rmtree(self.work, ignore_errors=True)


def open_pack_dialog(d, dc):
    dc.focus_left_panel()
    dc.select_all()
    d.key("alt+F5")
    return wait_for(lambda: d.windows("^Pack files$"), PATIENCE, "the Pack dialog")[0]


def pack_to(d, dc, target):
    pack = open_pack_dialog(d, dc)
    time.sleep(0.5)
    # The target's edit box has the focus: replace its text.
    d.key("ctrl+a")
    d.type(target)
    time.sleep(0.3)
    d.key("Return")
    return pack


def stable_file(path, timeout=PATIENCE):
    """The file's bytes once it exists and has stopped changing."""
    def read():
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            first = f.read()
        time.sleep(0.3)
        with open(path, "rb") as f:
            return first if f.read() == first and first else None
    return wait_for(read, timeout, path)


def story_pack(stage):
    with stage.run() as dc:
        pack_to(stage.display, dc, stage.target)
        got = stable_file(stage.target)
    assert got == EXPECTED, "listing differs:\n%r\n%r" % (got, EXPECTED)
    settings = os.path.join(stage.config, "Fieldscribe.ini")
    assert os.path.isfile(os.path.join(stage.config, "Scheme.ini")), "no starter schemes"
    text = open(settings, encoding="utf-8").read()
    assert "fileprops.wdx=" + os.path.join(stage.plugin, "fileprops.wdx") in text, text


def answer_question(d, caption, key):
    box = wait_for(lambda: d.windows("^" + caption.replace(".", "\\.") + "$"), PATIENCE,
                   "the question titled " + caption)[0]
    time.sleep(0.5)
    d.activate(box)
    d.key(key, window=box)
    wait_for(lambda: not d.windows("^" + caption.replace(".", "\\.") + "$"), PATIENCE,
             "the question to close")


def story_pack_again(stage):
    with open(os.path.join(stage.src, "new file.txt"), "w") as f:
        f.write("new\n")
    before = open(stage.target, "rb").read()
    with stage.run() as dc:
        d = stage.display
        pack_to(d, dc, stage.target)
        answer_question(d, stage.target, "alt+n")
        time.sleep(1.0)
        assert open(stage.target, "rb").read() == before, "No must leave the listing alone"
        pack_to(d, dc, stage.target)
        answer_question(d, stage.target, "alt+y")
        got = wait_for(lambda: (lambda b: b if b == EXPECTED_AGAIN else None)(
            open(stage.target, "rb").read()), PATIENCE, "the new listing")
    assert got == EXPECTED_AGAIN


def story_configure(stage):
    settings = os.path.join(stage.config, "Fieldscribe.ini")
    with stage.run() as dc:
        d = stage.display
        pack = open_pack_dialog(d, dc)
        d.activate(pack)
        d.key("alt+f", window=pack)
        dialog = wait_for(lambda: d.windows("^Fieldscribe$"), PATIENCE, "the dialog \"Fieldscribe\"")[0]
        time.sleep(1.0)
        x, y, w, h = d.geometry(dialog)
        # The form's 760 x 656 pixels (fieldscribe/dialog/FormLayout.h and the page
        # buttons and bar of dialog/lfm), scaled by the host to the screen's resolution.
        scale = w / 760.0
        assert abs(h - 656 * scale) < 3, "dialog size %dx%d" % (w, h)
        # The "Scheme editor" page button, then "Use" in the bottom bar.
        d.click(int((6 + 164 + 80) * scale), int((6 + 12) * scale), window=dialog)
        time.sleep(0.8)
        d.click(int((19 + 55) * scale), int((610 + 8 + 12) * scale), window=dialog)
        wait_for(lambda: not d.windows("^Fieldscribe$"), PATIENCE, "the dialog to close")
        d.activate(pack)
        d.key("Escape", window=pack)
    text = open(settings, encoding="utf-8").read()
    assert "Run=1" in text, text
    assert "LastScheme=Paths" in text, text
    assert "[RunTemp]" in open(os.path.join(stage.config, "Scheme.ini"), encoding="utf-8").read()


def story_preview(stage):
    """Typing into the editor's name template changes the preview column a moment later
    (the shipped sample folder, listed by the scheme shown); closing asks about the
    unsaved change, and No saves nothing."""
    schemes = os.path.join(stage.config, "Scheme.ini")
    with stage.run() as dc:
        d = stage.display
        pack = open_pack_dialog(d, dc)
        d.activate(pack)
        d.key("alt+f", window=pack)
        dialog = wait_for(lambda: d.windows("^Fieldscribe$"), PATIENCE, "the dialog \"Fieldscribe\"")[0]
        time.sleep(1.0)
        # As the plug-in found it when it was loaded (loading removes the hand-over).
        before_schemes = open(schemes, "rb").read()
        scale = d.geometry(dialog)[2] / 760.0
        d.click(int((6 + 164 + 80) * scale), int((6 + 12) * scale), window=dialog)
        d.wait_idle(dialog)
        # The preview's lines: kPreviewArea (fieldscribe/dialog/FormLayout.h) below its
        # caption and folder, on the page that starts 34 units down.
        area = "%dx%d+%d+%d" % (int(230 * scale), int(380 * scale), int((PAGE_LEFT + 510) * scale), int((34 + 62) * scale))

        def preview():
            r = subprocess.run(["import", "-window", dialog, "-crop", area, "rgb:-"], env=d.env(),
                               capture_output=True, timeout=PATIENCE)
            return r.stdout if r.returncode == 0 else None
        shown = preview()
        assert shown and len(set(shown)) > 1, "the preview column is empty"
        # The name template (Edit5): to its end, then one more character.
        d.click(int((PAGE_LEFT + 218 + 200) * scale), int((34 + 81 + 10) * scale), window=dialog)
        d.key("End")
        d.type("#")
        wait_for(lambda: preview() != shown, PATIENCE, "the preview to follow the typing")
        d.key("Escape")
        # The typed change is not saved: closing asks first, and No drops it.
        answer_question(d, "Question", "alt+n")
        wait_for(lambda: not d.windows("^Fieldscribe$"), PATIENCE, "the dialog to close")
        d.activate(pack)
        d.key("Escape", window=pack)
    assert open(schemes, "rb").read() == before_schemes, "the preview changed the scheme file"

def story_language(stage):
    """A language chosen in the dialog relabels it at once: the host's engine cannot
    change a check box's caption, so the plug-in closes its form and shows it anew (a
    new window) in the new language, and the choice is stored."""
    settings = os.path.join(stage.config, "Fieldscribe.ini")
    with stage.run() as dc:
        d = stage.display
        pack = open_pack_dialog(d, dc)
        d.activate(pack)
        d.key("alt+f", window=pack)
        dialog = wait_for(lambda: d.windows("^Fieldscribe$"), PATIENCE, "the dialog \"Fieldscribe\"")[0]
        time.sleep(1.0)
        x, y, w, h = d.geometry(dialog)
        scale = w / 760.0
        # The language chooser's button (ComboBox1 at 320, 76, 200 wide, under the page
        # buttons), then the third entry of the sorted list: "German.lng (Deutsch)".
        d.click(int((PAGE_LEFT + 320 + 190) * scale), int((34 + 76 + 10) * scale), window=dialog)
        time.sleep(1.0)
        for _ in range(3):
            d.key("Down")
            time.sleep(0.3)
        d.key("Return")
        again = wait_for(lambda: [x for x in d.windows("^Fieldscribe$") if x != dialog], PATIENCE,
                         "the dialog shown anew")[0]
        time.sleep(1.0)
        d.click(int((325 + 55) * scale), int((610 + 8 + 12) * scale), window=again)  # Close
        wait_for(lambda: not d.windows("^Fieldscribe$"), PATIENCE, "the dialog to close")
        d.activate(pack)
        d.key("Escape", window=pack)
    text = open(settings, encoding="utf-8").read()
    assert "Language=German.lng" in text, text


def story_copy_out(stage):
    """The listing opened as an archive of one entry and that entry copied out (F5)
    into the other panel's folder: the copy holds the listing's bytes."""
    listing = open(stage.target, "rb").read()
    copy = os.path.join(stage.src, os.path.basename(stage.target))
    with stage.run() as dc:
        d = stage.display
        dc.focus_left_panel()
        d.key("Tab")  # the right panel: the folder of the listing
        dc.display.wait_idle(dc.main)
        d.key("End")  # the listing, the folder's last entry
        d.key("ctrl+Next")  # into it, as into an archive
        dc.display.wait_idle(dc.main)
        d.key("End")  # its one entry
        d.key("F5")
        copy_dialog = wait_for(lambda: d.windows("^Copy"), PATIENCE, "the Copy dialog")[0]
        time.sleep(0.5)
        d.key("Return", window=copy_dialog)
        got = stable_file(copy)
    assert got == listing, "the copied entry differs:\n%r\n%r" % (got, listing)


def main():
    build_bin = sys.argv[1]
    display_number = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] else None
    failures = 0
    with Display(display_number) as display:
        stage = Stage(build_bin, display)
        stories = (story_pack, story_pack_again, story_configure, story_preview,
                   story_copy_out, story_language)
        # The test command's summary counts a story not reached as failed.
        print("STORIES %d" % len(stories), flush=True)
        for story in stories:
            t0 = time.monotonic()
            try:
                story(stage)
                print("PASS %s (%.1f s)" % (story.__name__, time.monotonic() - t0), flush=True)
            except (AssertionError, Failure, subprocess.SubprocessError) as e:
                failures += 1
                print("FAIL %s: %s" % (story.__name__, e), flush=True)
                with open(stage.log, "rb") as f:
                    tail = f.read()[-1500:].decode("utf-8", "replace")
                print("---- Double Commander's output (end):\n" + tail, flush=True)
                break  # the later stories build on the earlier ones
        if failures == 0:
            stage.cleanup()
        else:
            print("kept " + stage.work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
