"""Drives the real Double Commander on a private X display: a fresh configuration
folder, a start with a deadline and retries, keys and clicks through xdotool, and an
end that never hangs (Alt+X, then SIGKILL after a grace period)."""
import os
import shutil
import signal
import subprocess
import time

DOUBLECMD = os.environ.get("FS_DOUBLECMD", "/usr/bin/doublecmd")
MAIN_TITLE = "Double Commander"


class Failure(Exception):
    pass


# How long anything the program does may take before a story counts it as lost. A
# deadline here only decides how soon a real fault is reported: on a busy machine the
# main window has taken 20 s to appear and a dialog several seconds, so every wait is
# minutes long (a fault costs that much time once, a slow machine never a red run).
PATIENCE = float(os.environ.get("FS_DC_PATIENCE", "180"))
# The dialog's pages start this many form units right of the window's border
# (kPageLeft in fieldscribe/dialog/lfm/LfmView.h); the page buttons and the bottom
# bar do not.
PAGE_LEFT = 10


def wait_for(predicate, timeout, what, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))


class Display:
    """Xvfb on one display number, kept alive between clients (-noreset)."""

    def __init__(self, number=None, size="1280x900x24"):
        """`number` None (the default): the server takes a display number no other
        server uses, so runs side by side and leftover servers never collide."""
        self.number = number
        self.name = None if number is None else ":%d" % number
        self.size = size
        self.proc = None

    def __enter__(self):
        args = ["Xvfb", "-noreset", "-nolisten", "tcp", "-screen", "0", self.size]
        if self.number is None:
            read_end, write_end = os.pipe()
            self.proc = subprocess.Popen(args + ["-displayfd", str(write_end)], pass_fds=(write_end,),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as chosen:
                line = chosen.readline().strip()
            if not line.isdigit():
                raise Failure("Xvfb did not report a display number")
            self.number = int(line)
            self.name = ":%d" % self.number
        else:
            self.proc = subprocess.Popen(args[:1] + [self.name] + args[1:],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = "/tmp/.X11-unix/X%d" % self.number
        wait_for(lambda: os.path.exists(socket) and self.xdotool("getmouselocation", check=False)
                 .returncode == 0, PATIENCE, "Xvfb on " + self.name)
        return self

    def __exit__(self, *exc):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True,
                              timeout=PATIENCE, check=check)

    def windows(self, title):
        """Visible windows whose name matches `title` (a regular expression)."""
        r = self.xdotool("search", "--onlyvisible", "--name", title, check=False)
        return [w for w in r.stdout.split() if w]

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).stdout.strip()

    def key(self, *keys, window=None):
        """Keys go to the focused window; with `window`, that window gets the focus
        first (events sent to a window directly are ignored by GTK)."""
        if window:
            self.activate(window)
            time.sleep(0.2)
        self.xdotool("key", "--clearmodifiers", "--delay", "60", *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", "20", text)

    def click(self, x, y, window=None, button="1"):
        if window:
            self.xdotool("mousemove", "--window", window, str(x), str(y))
        else:
            self.xdotool("mousemove", str(x), str(y))
        self.xdotool("click", button)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def activate(self, window):
        self.xdotool("windowfocus", "--sync", window, check=False)

    def pixels(self, window):
        """The window's picture as raw bytes, to tell whether it changed."""
        r = subprocess.run(["import", "-window", window, "rgb:-"], env=self.env(),
                           capture_output=True, timeout=PATIENCE)
        return r.stdout if r.returncode == 0 else None

    def wait_idle(self, window, timeout=PATIENCE, quiet=0.6):
        """Waits until the window's picture stays the same for `quiet` seconds: the
        program has finished drawing what it was loading."""
        deadline = time.monotonic() + timeout
        last = self.pixels(window)
        still_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.2)
            now = self.pixels(window)
            if now != last or now is None:
                last, still_since = now, time.monotonic()
            elif time.monotonic() - still_since >= quiet:
                return
        raise Failure("the window kept changing for %.0f s" % timeout)

    def key_until_changed(self, window, keys, tries=3, wait=3.0):
        """Presses `keys` until the window's picture changes (a key that arrived
        before the program was ready to act on it is pressed again)."""
        for _ in range(tries):
            before = self.pixels(window)
            self.key(*keys)
            try:
                wait_for(lambda: self.pixels(window) != before, wait, "a change after " + " ".join(keys))
                return
            except Failure:
                continue
        raise Failure("%s changed nothing in %d tries" % (" ".join(keys), tries))

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", window, path], env=self.env(), check=True,
                       timeout=PATIENCE, capture_output=True)


def write_config(config_dir, left, right, wcx_entries, wdx_entries=(), last_packer="lst"):
    """A doublecmd.xml with two panels on `left` and `right`, the given packers
    (extension, path, flags) and content plug-ins (name, path)."""
    os.makedirs(config_dir, exist_ok=True)

    def tab(path):
        return ("<ActiveTab>0</ActiveTab><Tab><FileView Type=\"columns\"><History>"
                "<Entry Active=\"True\"><FileSource Type=\"FileSystem\"/><Paths>"
                "<Path Filename=\"..\">%s/</Path></Paths></Entry></History>"
                "<ColumnsView><ColumnsSet>Default</ColumnsSet></ColumnsView>"
                "</FileView></Tab>" % xml_text(path.rstrip("/")))

    wcx = "".join("<WcxPlugin Enabled=\"True\"><ArchiveExt>%s</ArchiveExt><Path>%s</Path>"
                  "<Flags>%d</Flags></WcxPlugin>" % (ext, xml_text(path), flags)
                  for ext, path, flags in wcx_entries)
    wdx = "".join("<WdxPlugin><Name>%s</Name><Path>%s</Path><DetectString/></WdxPlugin>"
                  % (name, xml_text(path)) for name, path in wdx_entries)
    xml = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<doublecmd DCVersion=\"1.0.10\" ConfigVersion=\"13\">\n"
           "<Tabs><OpenedTabs><Left>%s</Left><Right>%s</Right></OpenedTabs></Tabs>\n"
           "<LastUsedPacker>%s</LastUsedPacker>\n"
           "<Plugins><WcxPlugins>%s</WcxPlugins><WdxPlugins>%s</WdxPlugins></Plugins>\n"
           "</doublecmd>\n" % (tab(left), tab(right), last_packer, wcx, wdx))
    with open(os.path.join(config_dir, "doublecmd.xml"), "w", encoding="utf-8") as f:
        f.write(xml)


def xml_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class DoubleCommander:
    """One run of the program on `display` with `config_dir`."""

    START_DEADLINE = PATIENCE  # seconds until the main window shows its panels
    START_TRIES = 3
    GRACE = 10                 # seconds between Alt+X and SIGKILL

    def __init__(self, display, config_dir, log_path):
        self.display = display
        self.config_dir = config_dir
        self.log_path = log_path
        self.proc = None
        self.main = None

    def __enter__(self):
        pristine = os.path.join(self.config_dir, "doublecmd.xml.pristine")
        shutil.copyfile(os.path.join(self.config_dir, "doublecmd.xml"), pristine)
        last = None
        for attempt in range(self.START_TRIES):
            shutil.copyfile(pristine, os.path.join(self.config_dir, "doublecmd.xml"))
            try:
                self._start()
                return self
            except Failure as e:
                last = e
                self._kill()
        raise Failure("Double Commander did not start in %d tries: %s" % (self.START_TRIES, last))

    def _start(self):
        log = open(self.log_path, "ab")
        self.proc = subprocess.Popen([DOUBLECMD, "--config-dir=" + self.config_dir],
                                     env=self.display.env(), stdout=log, stderr=log,
                                     start_new_session=True)
        log.close()

        def main_window():
            if self.proc.poll() is not None:
                raise Failure("Double Commander exited with %s" % self.proc.returncode)
            for w in self.display.windows(MAIN_TITLE):
                x, y, width, height = self.display.geometry(w)
                if width > 300 and height > 200:
                    return w
            return None

        self.main = wait_for(main_window, self.START_DEADLINE, "the main window")
        # The panels fill in the background after the window maps.
        self.display.wait_idle(self.main)

    def __exit__(self, *exc):
        self.quit()

    def focus_left_panel(self):
        """Without a window manager nothing has the focus: a click into the left file
        list gives it."""
        x, y, w, h = self.display.geometry(self.main)
        # Well below the column headers: a click there would change the sort order.
        self.display.click(int(w * 0.25), int(h * 0.62), window=self.main)
        self.display.wait_idle(self.main)

    def select_all(self):
        """Marks every entry of the focused panel (marked entries turn red). When the
        picture does not change the entries were marked already (after an earlier
        operation); the listing the story checks tells a lost key apart."""
        try:
            self.display.key_until_changed(self.main, ["ctrl+a"], tries=2)
        except Failure:
            pass
        self.display.wait_idle(self.main)

    def quit(self):
        if not self.proc or self.proc.poll() is not None:
            return
        try:
            self.focus_left_panel()
            self.display.key("alt+x")
            self.proc.wait(self.GRACE)
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError, Failure):
            self._kill()

    def _kill(self):
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()

    def log(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""
