#!/usr/bin/env python3
"""HTML page benchmark: the HTML ready scheme's page of a large tree in a real browser.

Lists one of the benchmark's trees (build/bench-trees/, made by bench/listing_bench.py
when missing; 100 000 files unless --files says otherwise) with Scribedrop and the
HTML scheme of examples/Scheme.ini, opens the page in headless Chromium (Debian's
chromium, driven through the DevTools protocol on a pipe: no network, no driver
program) and reports medians over fresh page loads of:

  first rows     navigation start until the first rows are in the page and the next
                 frame is drawn (the page reads its data while the browser still
                 reads the page)
  every entry    navigation start to the end of DOMContentLoaded, when the page has
                 read the whole page and counts every entry
  sort           a click on a column's title until the next frame is drawn (putting
                 every entry in order and drawing the rows in sight): Size, Path,
                 Modified, then Path again (the other way round)
  filter         typing a filter into the box until the next frame
  page size      bytes of the page per entry
  memory         the tab's JavaScript heap in use after the sorts and the filter and
                 a full garbage collection (DevTools' Performance.getMetrics
                 JSHeapUsedSize), and the resident memory of the tab's renderer process
                 then (VmRSS) and at its peak (VmHWM): the page's text, the DOM and the
                 heap together. Each page load has a browser of its own.
  rows in DOM    how many rows the page holds (only those in sight are drawn)

--examples DIR takes the HTML scheme and its page from DIR instead of examples/ (an
older page: git show REV:examples/Scheme.ini > DIR/Scheme.ini, the same for
HTML-header.html), so two pages are measured on the same machine and tree.

It is a measurement, never a test: scripts/test-all does not run it.
  python3 bench/html_page_bench.py --files 1000000 --runs 3
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import listing_bench as lb  # noqa: E402  the trees, the bench folder


def say(text):
    print(text, file=sys.stderr, flush=True)


class Browser:
    """Headless Chromium on the DevTools pipe (fd 3 in, fd 4 out, NUL-separated JSON)."""

    def __init__(self):
        to_chrome, self._writer_fd = os.pipe()
        self._reader_fd, to_us = os.pipe()

        def wire():
            a, b = os.dup(to_chrome), os.dup(to_us)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.profile = tempfile.mkdtemp()
        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + self.profile, "--window-size=1280,900",
             "about:blank"],
            preexec_fn=wire, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome)
        os.close(to_us)
        self.reader = os.fdopen(self._reader_fd, "rb")
        self.writer = os.fdopen(self._writer_fd, "wb")
        self.pending = b""
        self.next_id = 0
        self.session = None

    def _receive(self):
        while b"\0" not in self.pending:
            block = self.reader.read1(1 << 20)
            if not block:
                raise RuntimeError("chromium closed the pipe")
            self.pending += block
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, wait_event=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        self.writer.write(json.dumps(message).encode() + b"\0")
        self.writer.flush()
        result, seen = None, wait_event is None
        while result is None or not seen:
            m = self._receive()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError(f"{method}: {m['error']}")
                result = m["result"]
            elif m.get("method") == wait_event:
                seen = True
        return result

    def open_tab(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.call("Page.enable")
        self.call("Performance.enable")
        return target

    def renderers(self):
        """Process ids of the browser's renderer processes."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    command = f.read()
            except OSError:
                continue
            # A process the zygote forked holds its arguments as one text.
            if b"--type=renderer" in command and b"--user-data-dir=" + self.profile.encode() in command:
                found.append(int(entry))
        return found

    def close_tab(self, target):
        self.session = None
        self.call("Target.closeTarget", {"targetId": target}, session=False)

    def js(self, expression, wait=False):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": wait})
        if "exceptionDetails" in r:
            raise RuntimeError(f"page script: {r['exceptionDetails']}")
        return r["result"].get("value")

    def close(self):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


# Runs an action and resolves with the milliseconds until the frame after it is drawn.
TIMED = """new Promise(done => {{ const t = performance.now(); {action};
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - t), 0)); }})"""

# Put into every page before its own scripts: notes when the first row enters the
# page and when the frame after it is drawn.
FIRST_ROWS = """new MutationObserver((changes, observer) => {
  if (!document.querySelector('#rows .r')) return;
  observer.disconnect();
  requestAnimationFrame(() => setTimeout(() => { window.firstRowsDrawn = performance.now(); }, 0));
}).observe(document, {childList: true, subtree: true});"""


def click(column):
    return TIMED.format(action=f"document.querySelectorAll('#head button')[{column}].click()")


def resident_kb(pids, field):
    """The largest value of a /proc status field (VmRSS, VmHWM) among the processes, in kB."""
    largest = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith(field + ":"):
                        largest = max(largest, int(line.split()[1]))
        except OSError:
            pass
    return largest


def measure(browser, page):
    target = browser.open_tab()
    browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_ROWS})
    browser.call("Page.navigate", {"url": pathlib.Path(page).as_uri()}, wait_event="Page.loadEventFired")
    r = browser.js("""new Promise(done => requestAnimationFrame(() => setTimeout(() => {
        const nav = performance.getEntriesByType('navigation')[0];
        const paint = performance.getEntriesByType('paint').find(p => p.name === 'first-contentful-paint');
        done({first_rows: window.firstRowsDrawn === undefined ? null : window.firstRowsDrawn,
              ready: nav.domContentLoadedEventEnd, paint: paint ? paint.startTime : null,
              count: document.getElementById('count').textContent,
              rows: document.querySelectorAll('#rows .r').length}); }, 0)))""", wait=True)
    first_size = "document.querySelector('#rows .r').children[1].textContent"
    r["sort_size"] = browser.js(click(1), wait=True)
    r["first_size"] = browser.js(first_size)
    r["sort_path"] = browser.js(click(0), wait=True)
    r["sort_date"] = browser.js(click(2), wait=True)
    r["sort_path_down"] = browser.js(click(0), wait=True)
    r["filter"] = browser.js(TIMED.format(
        action="const f = document.getElementById('filter'); f.value = 'report'; "
               "f.dispatchEvent(new Event('input'))"), wait=True)
    r["filtered"] = browser.js("document.getElementById('count').textContent")
    # What the tab keeps: the heap after a full collection.
    browser.call("HeapProfiler.collectGarbage")
    metrics = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
    r["heap"] = metrics["JSHeapUsedSize"]
    # The page's renderer is the largest: the browser is new for each page load and holds
    # nothing else but blank and spare renderers.
    r["resident"] = resident_kb(browser.renderers(), "VmRSS") or None
    r["peak"] = resident_kb(browser.renderers(), "VmHWM") or None
    browser.close_tab(target)
    return r


def load_in_new_browser(page):
    browser = Browser()
    try:
        return measure(browser, page)
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files", type=int, default=100000, help="files in the tree (default 100000)")
    parser.add_argument("--runs", type=int, default=5, help="page loads measured (default 5)")
    parser.add_argument("--no-build", action="store_true", help="use build/linux/bin as it is")
    parser.add_argument("--examples", default=os.path.join(ROOT, "examples"),
                        help="the folder to take Scheme.ini's HTML scheme and HTML-header.html from")
    args = parser.parse_args()
    if not lb.ensure_package("chromium", "chromium"):
        return 2
    if not args.no_build:
        lb.build()
    lb.assemble_bench_folder(lb.BUILD_BIN)
    # The ready HTML scheme and its page, beside the benchmark's schemes.
    shutil.copy2(os.path.join(args.examples, "HTML-header.html"), lb.BENCH_DIR)
    with open(os.path.join(args.examples, "Scheme.ini")) as f:
        ready = f.read()
    scheme = ready[ready.index("[HTML]"):]
    scheme = scheme[:scheme.find("\n[", 1) + 1 or None]
    with open(os.path.join(lb.BENCH_DIR, "Scheme.ini"), "a") as f:
        f.write("\n" + scheme)
    root = lb.ensure_tree(args.files)
    files, folders = lb.tree_counts(root)
    page = os.path.join(lb.OUT_DIR, f"{args.files}.html")
    subprocess.run([os.path.join(lb.BENCH_DIR, "scribedrop"), "/S=HTML", f"/O={page}"],
                   input=(root + "/\n").encode(), check=True)
    size = os.path.getsize(page)
    say(f"page of {files + folders} entries, {size / 1e6:.1f} MB; {args.runs} loads")

    load_in_new_browser(page)  # warm-up: the page's file in the system's cache
    runs = [load_in_new_browser(page) for _ in range(args.runs)]

    def median(key):
        values = [r[key] for r in runs if r[key] is not None]
        return statistics.median(values) if values else float("nan")

    expected = f"{files + folders} entries"
    listed = all(r["count"].replace("\u00a0", " ") == expected for r in runs)
    version = subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout.split()[1]
    entries = f"{files + folders:,}".replace(",", " ")
    print(f"HTML page of {entries} entries ({size / 1e6:.1f} MB, {size / (files + folders):.1f} bytes per entry), "
          f"headless Chromium {version}, {args.runs} loads, medians, load average {os.getloadavg()[0]:.1f}:")
    print()
    print("| measure | ms |")
    print("|:--|--:|")
    print(f"| first contentful paint | {median('paint'):.0f} |")
    print(f"| first rows drawn | {median('first_rows'):.0f} |")
    print(f"| every entry read (end of DOMContentLoaded) | {median('ready'):.0f} |")
    print(f"| sort by size, to the next frame | {median('sort_size'):.0f} |")
    print(f"| sort by path, to the next frame | {median('sort_path'):.0f} |")
    print(f"| sort by modified, to the next frame | {median('sort_date'):.0f} |")
    print(f"| sort by path again (descending), to the next frame | {median('sort_path_down'):.0f} |")
    print(f"| filter 'report' ({runs[0]['filtered']}), to the next frame | {median('filter'):.0f} |")
    print()
    print(f"Memory: JavaScript heap in use {median('heap') / 1e6:.0f} MB; the renderer's resident memory "
          f"{median('resident') / 1e3:.0f} MB after the sorts, {median('peak') / 1e3:.0f} MB at its peak.")
    print(f"Rows in the page at a time: {runs[0]['rows']}; smallest size first after the sort by size: "
          f"{runs[0]['first_size'] or '(none)'}; every entry counted: {'yes' if listed else 'NO'}.")
    return 0 if listed else 1


if __name__ == "__main__":
    sys.exit(main())
