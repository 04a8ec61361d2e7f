#!/usr/bin/env python3
"""Listing benchmark: Scribedrop against `find -printf` and `exiftool -p`.

Generates reproducible trees of 10 000 and 100 000 files (1 000 000 with --large)
under build/bench-trees/, lists each with Scribedrop (/O= to a file) and, in the
same run and alternating with it, with find and exiftool, and prints medians of
wall time, processor time (user and system, every thread: Scribedrop walks the
folders on one thread while the plug-in renders on another) and peak memory, the
ratio to find, the time per entry and how the time per entry grows from the
smallest to the largest tree. Four workloads:

  paths      scheme Use="ck", "%P%N" for files and folders, numbering on
             against  find DIR -printf '%p\\n'
             and      exiftool -r -p '$Directory/$FileName' DIR
  inventory  path, size and modification time read through fileprops.wdx
             against  find DIR -printf '%p\\t%s\\t%TY-%Tm-%Td %TH:%TM\\n'
             and      exiftool -r -d '%Y-%m-%d %H:%M'
                               -p '$Directory/$FileName<TAB>$FileSize#<TAB>$FileModifyDate' DIR
  sha256     SHA-256 and path of every file through fileprops.wdx
             against  find DIR -type f -exec sha256sum {} +
  totals     every folder with its total size, file and folder counts through
             fileprops.wdx (a folder's tree walked once per run)
             against  du -s DIR

  csv        the inventory's values as CSV (Escape=csv, dates ->ISO) against the very
             same template without Escape=, alternately: the cost of escaping every
             value (goal: at most 10 % more processor time); the CSV is read back with
             Python's csv module, one record of three cells per entry

One more measurement of the plug-in alone, in a process of its own that loads
Fieldscribe.wcx through ctypes as a host would:

  export     the listing export (CopyWdxInfoToClip) of 10 000, 100 000 and 1 000 000
             names held in memory, scheme BenchPaths: no disk walk, no output file;
             time per name and its growth, peak memory of the process beside the
             listing's size (the process holds the names as Python built them, too)

The choice among many schemes is measured by bench/scheme_bench.py.

exiftool runs with -fast4 -ext '*' (every file, file-system tags only), on the
10 000 tree only by default: it takes milliseconds per file. Every tool runs with
TZ set (to ':/etc/localtime' unless TZ is set already): without it glibc's
localtime() looks at /etc/localtime again for every entry, which triples find's
time on the inventory workload and is no part of the work being compared.

Instructions per entry (callgrind, the whole program with both threads, on the
10 000 tree, the start-up on an empty folder subtracted) are counted for every
workload and compared with bench/baseline-instructions.json: unlike times they do
not depend on how busy the machine is, so a regression shows the day it lands.
A workload (or its start-up) more than 5 % above its baseline is a missed goal
(--strict: exit 1).
--only instructions counts them alone (a minute); --write-baseline writes the
counts of this run as the new baseline, to be committed with the reason.

The goals it checks (one run, ratios only, so a busy machine shifts both sides):
paths within 1.5x of find, inventory within 2x of find, sha256 within 1.1x of find
with sha256sum, totals within 1.5x of du -s, Scribedrop's time per
entry at the largest tree within 1.2x of that at the smallest, and Scribedrop's
peak memory at the largest tree below the listing's size plus 64 MB.
It is a measurement, never a test: scripts/test-all does not run it, and a missed
goal is reported, not turned into a failing exit code (unless --strict).

Run from anywhere:  python3 bench/listing_bench.py [--large] [--runs N]
The guard alone:    python3 bench/listing_bench.py --only instructions --strict
"""

import argparse
import ctypes
import json
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_BIN = os.path.join(ROOT, "build", "linux", "bin")
BENCH_DIR = os.path.join(ROOT, "build", "bench")
TREES_DIR = os.path.join(ROOT, "build", "bench-trees")
OUT_DIR = os.path.join(BENCH_DIR, "out")
TIME = "/usr/bin/time"

# Bump when the generator changes, so old trees are made again.
TREE_VERSION = "1"

GOAL_PATHS = 1.5          # paths workload: Scribedrop / find
GOAL_INVENTORY = 2.0      # inventory workload: Scribedrop / find
GOAL_SHA256 = 1.1         # sha256 workload: Scribedrop / find -exec sha256sum
GOAL_TOTALS = 1.5         # totals workload: Scribedrop / du -s
GOAL_LINEAR = 1.2         # time per entry, largest / smallest tree
GOAL_MEMORY_FACTOR = 1.0  # peak memory below factor * listing size ...
GOAL_MEMORY_EXTRA = 64 * 1024 * 1024  # ... plus this

SCHEMES = """\
; Written by bench/listing_bench.py for the listing benchmark.

[BenchPaths]
Use="ck"
Extension=".lst"
Name="%P%N"
DirectoryText="%P%N"
AddCounter=1
CounterPos=1
CounterLength=7

[BenchInventory]
Use="ck"
Extension=".tsv"
Name="%P%N%T;@Mod=Size.bytes@fileprops.wdx;%T;@Mod=Modified@fileprops.wdx"
DirectoryText="%P%N%T%T;@Mod=Modified@fileprops.wdx"

[BenchSha256]
Use="c"
Extension=".sha256"
Name=";@Mod=SHA256@fileprops.wdx;% % %P%N"

[BenchTotals]
Use="k"
Extension=".sizes"
DirectoryText="%P%N%T;@Mod=TotalSize.bytes@fileprops.wdx;%T;@Mod=FileCount@fileprops.wdx;%T;@Mod=FolderCount@fileprops.wdx"
[BenchCsv]
Use="ck"
Extension=".csv"
Escape=csv
Name="%P%N,;@Mod=Size.bytes@fileprops.wdx;,;@Mod=Modified@fileprops.wdx->ISO"
DirectoryText="%P%N,,;@Mod=Modified@fileprops.wdx->ISO"

[BenchCsvUnescaped]
Use="ck"
Extension=".txt"
Name="%P%N,;@Mod=Size.bytes@fileprops.wdx;,;@Mod=Modified@fileprops.wdx->ISO"
DirectoryText="%P%N,,;@Mod=Modified@fileprops.wdx->ISO"
"""

# The cost of escaping: the CSV scheme against the same template without Escape=.
GOAL_ESCAPING = 1.10

# Instructions per entry: the tree they are counted on, the baseline they are held
# to, and how far above it a workload may go.
INSTRUCTIONS_TREE = 10000
BASELINE_FILE = os.path.join(ROOT, "bench", "baseline-instructions.json")
GOAL_INSTRUCTIONS = 1.05

def find_printf(fmt):
    return lambda root: ["find", root, "-printf", fmt]


WORKLOADS = [
    # name, scheme, reference tool, its command for a tree, exiftool arguments, goal
    ("paths", "BenchPaths", "find", find_printf("%p\n"), ["-p", "$Directory/$FileName"], GOAL_PATHS),
    ("inventory", "BenchInventory", "find", find_printf("%p\t%s\t%TY-%Tm-%Td %TH:%TM\n"),
     ["-d", "%Y-%m-%d %H:%M", "-p", "$Directory/$FileName\t$FileSize#\t$FileModifyDate"],
     GOAL_INVENTORY),
    ("sha256", "BenchSha256", "find+sha256sum",
     lambda root: ["find", root, "-type", "f", "-exec", "sha256sum", "{}", "+"], None, GOAL_SHA256),
    ("totals", "BenchTotals", "du -s", lambda root: ["du", "-s", root], None, GOAL_TOTALS),
]


def say(text):
    print(text, file=sys.stderr, flush=True)


# ---- tools ------------------------------------------------------------------------

def ensure_package(command, package):
    """Installs a Debian package when its command is missing (as root only)."""
    if shutil.which(command) or os.path.exists(command):
        return True
    if os.geteuid() != 0:
        say(f"{command} is missing; install the Debian package {package}")
        return False
    say(f"installing {package}")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    subprocess.run(["apt-get", "update", "-qq"], **quiet)
    subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", package], **quiet)
    return bool(shutil.which(command) or os.path.exists(command))


def build():
    say("building Fieldscribe, scribedrop and fileprops (preset linux)")
    subprocess.run(["cmake", "--preset", "linux"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "linux", "--target", "Fieldscribe", "scribedrop",
                    "fileprops"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def assemble_bench_folder(binaries):
    """A settings folder beside a copy of the program, as a user would set it up."""
    os.makedirs(OUT_DIR, exist_ok=True)
    for name in ("scribedrop", "Fieldscribe.wcx", "fileprops.wdx"):
        shutil.copy2(os.path.join(binaries, name), os.path.join(BENCH_DIR, name))
    with open(os.path.join(BENCH_DIR, "Fieldscribe.ini"), "w") as f:
        f.write("[Main]\nRememberLast=1\nKnownPlugin=1\n\n[PluginList]\n")
        f.write(f"fileprops.wdx={os.path.join(BENCH_DIR, 'fileprops.wdx')}\n")
    with open(os.path.join(BENCH_DIR, "Scheme.ini"), "w") as f:
        f.write(SCHEMES)
    # Every setting of Scribedrop.ini has its default beside the program.
    with open(os.path.join(BENCH_DIR, "Scribedrop.ini"), "w") as f:
        f.write("[Main]\n")


# ---- trees ------------------------------------------------------------------------

WORDS = ["report", "Photo", "IMG", "notes", "budget", "draft", "Backup", "music", "track",
         "invoice", "scan", "data", "README", "build", "cache", "résumé", "Übersicht", "naïve",
         "日本語", "tést", "final final", "copy of", "v2", "alpha-beta", "x", "Q3 2021", "log",
         "index", "main", "test_case", "Straße", "café"]
EXTENSIONS = [".txt", ".jpg", ".JPG", ".png", ".pdf", ".cpp", ".h", ".md", ".json", ".csv",
              ".log", ".tar.gz", ".mp3", ".html", ".py", ".xml", ".docx", ".bak", "", ".1",
              ".backup.old", ".Jpeg"]
MAX_DEPTH = 5
EPOCH = 1577836800  # 2020-01-01 00:00:00 UTC


def folder_count(files):
    """A few thousand folders: 1 000 at 10 000 files, 3 162 at 100 000, 10 000 at 1 000 000."""
    return int(10 * math.sqrt(files))


def entry_name(rng, index, kind):
    word = rng.choice(WORDS)
    pattern = rng.randrange(6)
    if pattern == 0:
        stem = f"{word}_{index:06d}"
    elif pattern == 1:
        stem = f"{word} {index}"
    elif pattern == 2:
        stem = f"{index}-{word.upper()}"
    elif pattern == 3:
        stem = f"{word}.{index}.{rng.choice(WORDS)}"
    elif pattern == 4:
        stem = f"{word}({index})"
    else:
        stem = f"{word}{index}"
    if kind == "folder":
        return stem
    return stem + rng.choice(EXTENSIONS)


def file_size(rng):
    r = rng.random()
    if r < 0.2:
        return 0
    if r < 0.9:
        return rng.randrange(1, 512)
    return rng.randrange(512, 8192)


def generate_tree(root, files):
    """A tree of `files` files, the same bytes, names and times on every call."""
    rng = random.Random(files)
    folders = [(root, 0)]
    for i in range(1, folder_count(files)):
        # Parents are drawn among the folders made so far, which nests a few levels.
        while True:
            parent, depth = folders[rng.randrange(len(folders))]
            if depth < MAX_DEPTH:
                break
        path = os.path.join(parent, entry_name(rng, i, "folder"))
        os.mkdir(path)
        folders.append((path, depth + 1))
    filler = b"line of text\n" * 700
    for i in range(files):
        folder = folders[rng.randrange(len(folders))][0]
        path = os.path.join(folder, entry_name(rng, i, "file"))
        size = file_size(rng)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        if size:
            os.write(fd, filler[:size])
        os.close(fd)
        stamp = EPOCH + rng.randrange(3 * 365 * 86400)
        os.utime(path, (stamp, stamp))
        if i and i % 100000 == 0:
            say(f"  {i} files")
    # Folder times last, deepest first: making their contents changed them.
    for i, (path, _) in enumerate(reversed(folders)):
        stamp = EPOCH + (i * 7919) % (3 * 365 * 86400)
        os.utime(path, (stamp, stamp))


def ensure_tree(files):
    """The tree's folder; made when missing or made by another generator version."""
    root = os.path.join(TREES_DIR, f"files-{files}")
    stamp = root + ".stamp"
    wanted = f"version {TREE_VERSION}\n"
    if os.path.isdir(root) and os.path.exists(stamp) and open(stamp).read() == wanted:
        return root
    say(f"generating {root} ({files} files, {folder_count(files)} folders)")
    started = time.monotonic()
    if os.path.exists(stamp):
        os.remove(stamp)
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(TREES_DIR, exist_ok=True)
    os.mkdir(root)
    generate_tree(root, files)
    with open(stamp, "w") as f:
        f.write(wanted)
    say(f"  done in {time.monotonic() - started:.0f} s")
    return root


# ---- measuring --------------------------------------------------------------------

class Sample:
    def __init__(self, seconds, peak_bytes, cpu_seconds):
        self.seconds = seconds
        self.peak_bytes = peak_bytes
        self.cpu_seconds = cpu_seconds


def tool_environment():
    env = dict(os.environ)
    env.setdefault("TZ", ":/etc/localtime")
    return env


def measure(command, output, stdin_bytes=None, ok_codes=(0,)):
    """Runs `command` under /usr/bin/time -v; wall time, peak resident memory and
    processor time (user and system, every thread)."""
    if os.path.exists(output):
        os.remove(output)
    with tempfile.NamedTemporaryFile("r", dir=OUT_DIR, suffix=".time") as report:
        wrapped = [TIME, "-v", "-o", report.name] + command
        with open(output, "wb") as out:
            started = time.perf_counter()
            done = subprocess.run(wrapped, input=stdin_bytes, stdout=out,
                                  stderr=subprocess.DEVNULL, env=tool_environment())
            seconds = time.perf_counter() - started
        text = report.read()
    if done.returncode not in ok_codes:
        raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}")
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    cpu = sum(float(m) for m in re.findall(r"(?:User|System) time \(seconds\): ([\d.]+)", text))
    return Sample(seconds, int(peak.group(1)) * 1024 if peak else 0, cpu)


def count_lines(path, newline=b"\n"):
    with open(path, "rb") as f:
        return f.read().count(newline)


class Tool:
    """One lister of one workload on one tree: how to run it and what it must list."""

    def __init__(self, name, command, output, stdin_bytes=None, ok_codes=(0,)):
        self.name = name
        self.command = command
        self.output = output
        self.stdin_bytes = stdin_bytes
        self.ok_codes = ok_codes
        self.samples = []

    def run(self):
        self.samples.append(measure(self.command, self.output, self.stdin_bytes, self.ok_codes))

    def seconds(self):
        return statistics.median(s.seconds for s in self.samples)

    def peak(self):
        return statistics.median(s.peak_bytes for s in self.samples)

    def cpu(self):
        return statistics.median(s.cpu_seconds for s in self.samples)


def tree_counts(root):
    """Files and folders below `root`, the root folder included, as find sees them."""
    files = folders = 0
    for _, dirs, names in os.walk(root):
        folders += 1
        files += len(names)
    return files, folders


def tree_bytes(root):
    """Bytes of the regular files below `root`, links not followed."""
    total = 0
    for folder, _, names in os.walk(root):
        for name in names:
            st = os.lstat(os.path.join(folder, name))
            if not os.path.islink(os.path.join(folder, name)):
                total += st.st_size
    return total


def sha256_agrees(scribedrop_out, reference_out):
    """The same lines, hash and path, as sha256sum's."""
    with open(scribedrop_out, "rb") as f:
        ours = sorted(line for line in f.read().split(b"\r\n") if line)
    with open(reference_out, "rb") as f:
        theirs = sorted(line for line in f.read().split(b"\n") if line)
    return ours == theirs


def totals_agree(scribedrop_out, root, files, folders):
    """The top folder's line: every byte, file and folder below it."""
    with open(scribedrop_out, "rb") as f:
        for line in f.read().split(b"\r\n"):
            parts = line.split(b"\t")
            if parts[0].rstrip(b"/") == root.encode():
                return parts[1:] == [str(tree_bytes(root)).encode(), str(files).encode(),
                                     str(folders - 1).encode()]
    return False


def comparable_paths(scribedrop_out, find_out, strip_counter):
    """Both outputs' first columns as sorted lists of paths without trailing '/'."""
    def paths(data, sep, counter):
        result = []
        for line in data.split(sep):
            if not line:
                continue
            if counter:
                line = line.split(b" ", 1)[1]
            result.append(line.split(b"\t", 1)[0].rstrip(b"/"))
        return sorted(result)
    with open(scribedrop_out, "rb") as f:
        ours = paths(f.read(), b"\r\n", strip_counter)
    with open(find_out, "rb") as f:
        theirs = paths(f.read(), b"\n", False)
    return ours, theirs


def inventory_agrees(scribedrop_out, find_out):
    """Same sizes and the same modification minute for every file."""
    date = re.compile(rb"(\d+)\D(\d+)\D(\d+) (\d+)\D(\d+)")
    ours = {}
    with open(scribedrop_out, "rb") as f:
        for line in f.read().split(b"\r\n"):
            parts = line.split(b"\t")
            if len(parts) == 3 and parts[1]:
                when = date.match(parts[2])
                if not when:
                    return False, len(ours)
                d, m, y, hh, mm = when.groups()
                ours[parts[0]] = (parts[1], b"%04d-%02d-%02d %02d:%02d" % (
                    int(y), int(m), int(d), int(hh), int(mm)))
    theirs = {}
    with open(find_out, "rb") as f:
        for line in f.read().split(b"\n"):
            parts = line.split(b"\t")
            if len(parts) == 3:
                theirs[parts[0]] = (parts[1], parts[2])
    return all(theirs.get(path) == value for path, value in ours.items()), len(ours)


# ---- instructions -------------------------------------------------------------------

def callgrind_instructions(scheme, root):
    """Instructions of one Scribedrop run listing `root` with `scheme`, every thread."""
    scribedrop = os.path.join(BENCH_DIR, "scribedrop")
    with tempfile.TemporaryDirectory(dir=OUT_DIR) as work:
        profile = os.path.join(work, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                   f"--log-file={os.path.join(work, 'valgrind.log')}",
                   scribedrop, f"/S={scheme}", f"/O={os.path.join(work, 'listing')}"]
        done = subprocess.run(command, input=(root + "/\n").encode(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=tool_environment())
        if done.returncode != 0:
            raise RuntimeError(f"callgrind of {scheme} on {root} exited with {done.returncode}")
        with open(profile) as f:
            for line in f:
                found = re.match(r"(?:summary|totals):\s+(\d+)", line)
                if found:
                    return int(found.group(1))
    raise RuntimeError(f"callgrind of {scheme}: no total in its profile")


def bench_instructions(args):
    """Per workload: instructions per entry on the 10 000 tree, start-up subtracted."""
    root = ensure_tree(INSTRUCTIONS_TREE)
    empty = os.path.join(TREES_DIR, "empty")
    os.makedirs(empty, exist_ok=True)
    files, folders = tree_counts(root)
    entries = files + folders
    rows = []
    for workload, scheme, *_ in WORKLOADS:
        say(f"{INSTRUCTIONS_TREE} files, {workload}: instructions (callgrind)")
        startup = callgrind_instructions(scheme, empty)
        total = callgrind_instructions(scheme, root)
        rows.append({"workload": workload, "startup": startup, "total": total, "entries": entries,
                     "per_entry": (total - startup) / entries})
    return rows


def read_baseline():
    try:
        with open(BASELINE_FILE) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def write_baseline(rows):
    baseline = {
        "about": "Instructions per entry of bench/listing_bench.py's workloads on its "
                 f"{INSTRUCTIONS_TREE} tree (callgrind, start-up on an empty folder subtracted), "
                 "and the start-up's instructions. Written by --write-baseline; change it only "
                 "in a commit that says why.",
        "per_entry": {r["workload"]: round(r["per_entry"]) for r in rows},
        "startup": {r["workload"]: r["startup"] for r in rows},
    }
    with open(BASELINE_FILE, "w") as f:
        json.dump(baseline, f, indent=2)
        f.write("\n")
    say(f"wrote {BASELINE_FILE}")


def report_instructions(rows):
    baseline = read_baseline()
    lines = [f"Instructions per entry, {INSTRUCTIONS_TREE} tree (callgrind, both threads, "
             "start-up on an empty folder subtracted), against bench/baseline-instructions.json:", "",
             "| workload | entries | start-up | instructions/entry | baseline | x baseline |",
             "|:--|--:|--:|--:|--:|--:|"]
    missed = []
    for r in rows:
        base = (baseline or {}).get("per_entry", {}).get(r["workload"])
        ratio = r["per_entry"] / base if base else None
        shown = f"{base:,} | {ratio:.3f}" if base else "- | -"
        lines.append(f"| {r['workload']} | {r['entries']:,} | {r['startup']:,} | {r['per_entry']:,.0f} | "
                     f"{shown} |".replace(",", " "))
        if ratio and ratio > GOAL_INSTRUCTIONS:
            missed.append(f"{r['workload']}: {r['per_entry']:.0f} instructions per entry, "
                          f"{ratio:.3f}x its baseline {base} (goal {GOAL_INSTRUCTIONS}x)")
        # The start-up too: a library loaded at every start costs every run.
        start = (baseline or {}).get("startup", {}).get(r["workload"])
        if start and r["startup"] > GOAL_INSTRUCTIONS * start:
            missed.append(f"{r['workload']}: start-up {r['startup']} instructions, "
                          f"{r['startup'] / start:.3f}x its baseline {start} (goal {GOAL_INSTRUCTIONS}x)")
    lines.append("")
    if baseline is None:
        lines.append("No baseline: write one with --write-baseline.")
    else:
        lines.append(f"Goal: no workload, and no start-up, above {GOAL_INSTRUCTIONS}x its baseline: "
                     + ("met" if not missed else "MISSED " + "; ".join(missed)))
    return "\n".join(lines), missed


# ---- the run ----------------------------------------------------------------------

def bench_tree(files, args, results):
    root = ensure_tree(files)
    file_count, folder_total = tree_counts(root)
    entries = file_count + folder_total
    list_bytes = (root + "/\n").encode()
    scribedrop = os.path.join(BENCH_DIR, "scribedrop")
    run_exiftool = args.exiftool and file_count <= args.exiftool_max
    for workload, scheme, reference, reference_command, exif_args, goal in WORKLOADS:
        say(f"{files} files, {workload}: warm-up and {args.runs} runs")
        prefix = os.path.join(OUT_DIR, f"{files}-{workload}")
        tools = [
            Tool(reference, reference_command(root), prefix + ".reference"),
            Tool("scribedrop", [scribedrop, f"/S={scheme}", f"/O={prefix}.scribedrop"],
                 prefix + ".scribedrop.stdout", stdin_bytes=list_bytes),
        ]
        if run_exiftool and exif_args:
            # Exit code 1: some files had errors (empty files), yet every name is printed.
            tools.append(Tool("exiftool", ["exiftool", "-q", "-q", "-r", "-fast4", "-ext", "*",
                                           "-charset", "filename=utf8"] + exif_args + [root],
                              prefix + ".exiftool", ok_codes=(0, 1)))
        for tool in tools[:2]:  # warm-up: page cache and dentries (exiftool takes a minute)
            tool.run()
            tool.samples.clear()
        for r in range(args.runs):
            # Alternating order: neither side always runs right after the other.
            order = tools if r % 2 == 0 else list(reversed(tools))
            for tool in order:
                if tool.name == "exiftool" and r >= args.exiftool_runs:
                    continue
                tool.run()

        find, ours = tools[0], tools[1]
        ours_file = prefix + ".scribedrop"
        listing_size = os.path.getsize(ours_file)
        counts = {
            reference: count_lines(find.output),
            "scribedrop": count_lines(ours_file, b"\r\n"),
        }
        expected = {reference: entries, "scribedrop": entries}
        if len(tools) > 2:
            counts["exiftool"] = count_lines(tools[2].output)
            expected["exiftool"] = file_count  # exiftool lists files only
        same_paths = same_values = True
        if workload in ("paths", "inventory"):
            ours_paths, find_paths = comparable_paths(ours_file, find.output, workload == "paths")
            same_paths = ours_paths == find_paths
        if workload == "inventory":
            same_values, _ = inventory_agrees(ours_file, find.output)
        if workload == "sha256":
            expected = {reference: file_count, "scribedrop": file_count}
            same_values = sha256_agrees(ours_file, find.output)
        if workload == "totals":
            expected = {reference: 1, "scribedrop": folder_total}
            same_values = totals_agree(ours_file, root, file_count, folder_total)
        for tool in tools:
            results.append({
                "files": files, "entries": entries, "workload": workload, "tool": tool.name,
                "seconds": tool.seconds(), "peak": tool.peak(), "cpu": tool.cpu(), "find": find.seconds(),
                "count": counts[tool.name], "expected": expected[tool.name],
                "listing": listing_size if tool.name == "scribedrop" else os.path.getsize(tool.output),
                "goal": goal if tool.name == "scribedrop" else None,
                "same": (same_paths and same_values) if tool.name == "scribedrop" else None,
                "runs": len(tool.samples),
            })
        if not same_paths:
            say(f"  MISMATCH: Scribedrop and find listed different paths ({len(ours_paths)} / "
                f"{len(find_paths)})")
        if not same_values:
            say(f"  MISMATCH: Scribedrop and {reference} disagree on a value")


def bench_escaping(files, args, rows):
    """The csv workload: BenchCsv and BenchCsvUnescaped alternately on one tree; the
    escaped listing must read back with Python's csv module, one record per entry."""
    import csv
    import io
    root = ensure_tree(files)
    file_count, folder_total = tree_counts(root)
    entries = file_count + folder_total
    scribedrop = os.path.join(BENCH_DIR, "scribedrop")
    tools = []
    for scheme in ("BenchCsvUnescaped", "BenchCsv"):
        out = os.path.join(OUT_DIR, f"{files}-{scheme}")
        tools.append(Tool(scheme, [scribedrop, f"/S={scheme}", f"/O={out}"], out + ".stdout",
                          stdin_bytes=(root + "/\n").encode()))
    say(f"{files} files, csv: warm-up and {args.runs} runs")
    for tool in tools:
        tool.run()
        tool.samples.clear()
    for r in range(args.runs):
        for tool in (tools if r % 2 == 0 else list(reversed(tools))):
            tool.run()
    with open(os.path.join(OUT_DIR, f"{files}-BenchCsv"), "rb") as f:
        records = list(csv.reader(io.StringIO(f.read().decode("utf-8", "surrogateescape"), newline="")))
    read_back = len(records) == entries and all(len(r) == 3 for r in records)
    plain, escaped = tools
    rows.append({"files": files, "entries": entries, "plain": plain.seconds(), "escaped": escaped.seconds(),
                 "plain_cpu": plain.cpu(), "escaped_cpu": escaped.cpu(), "read_back": read_back})


def report_escaping(rows):
    lines = ["Escaping (Escape=csv against the same template without it, through Scribedrop):", "",
             "| files | entries | none wall s | csv wall s | none cpu s | csv cpu s | csv / none (cpu) | read back |",
             "|--:|--:|--:|--:|--:|--:|--:|:--|"]
    missed = []
    for r in rows:
        ratio = r["escaped_cpu"] / r["plain_cpu"] if r["plain_cpu"] else float("nan")
        lines.append(f"| {r['files']:,} | {r['entries']:,} | {r['plain']:.3f} | {r['escaped']:.3f} | "
                     f"{r['plain_cpu']:.3f} | {r['escaped_cpu']:.3f} | {ratio:.3f} | "
                     f"{'ok' if r['read_back'] else 'FAILED'} |".replace(",", " "))
        if not (ratio <= GOAL_ESCAPING and r["read_back"]):
            missed.append(f"csv at {r['files']} files: {ratio:.3f}x (goal {GOAL_ESCAPING}x)")
    lines.append("")
    lines.append(f"Goal: escaping costs at most {GOAL_ESCAPING - 1:.0%} of processor time: "
                 + ("met" if not missed else "MISSED " + "; ".join(missed)))
    return "\n".join(lines), missed


# ---- the plug-in alone: export and scheme choice -------------------------------------

EXPORT_NAMES = [10000, 100000, 1000000]


def export_names(count):
    """An add list of `count` names under a few thousand folders, in the add-list form."""
    parts = []
    per_folder = 100
    for i in range(count):
        if i % per_folder == 0:
            parts.append(f"folder-{i // per_folder:05d}/")
        else:
            parts.append(f"folder-{i // per_folder:05d}/{WORDS[i % len(WORDS)]}_{i:07d}{EXTENSIONS[i % len(EXTENSIONS)]}")
    return ("\0".join(parts) + "\0\0").encode()


REPLACE_FN = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)


class ListingOutput(ctypes.Structure):
    _fields_ = [("owner", ctypes.c_void_p), ("replace", REPLACE_FN)]


def memory_status(key):
    """VmRSS (resident now) or VmHWM (peak since the last reset) of this process, in bytes."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
    return 0


def reset_high_water_mark():
    """Starts the peak anew from what is resident now (Linux 4.0 and later)."""
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
    except OSError:
        pass


def driver_export(folder, count):
    """In a child process: one listing export of `count` names; prints a JSON line."""
    lib = ctypes.CDLL(os.path.join(folder, "Fieldscribe.wcx"))
    block = export_names(count)
    got = {"bytes": 0}

    def replace(_owner, _data, size):
        got["bytes"] = size

    callback = REPLACE_FN(replace)
    output = ListingOutput(None, callback)
    settings = os.path.join(folder, "Fieldscribe.ini").encode()
    contplug = os.path.join(folder, "contplug.ini").encode()
    src = b"/data/bench/"
    # What the export itself takes: the peak from the call on, over what was resident
    # before it (the names as Python built them included). ru_maxrss would also count
    # what the parent held when it forked this process.
    reset_high_water_mark()
    before = memory_status("VmRSS")
    started = time.perf_counter()
    lib.CopyWdxInfoToClip(block, b"BenchPaths", contplug, b"", settings, src, ctypes.byref(output))
    seconds = time.perf_counter() - started
    peak = memory_status("VmHWM")
    print(json.dumps({"seconds": seconds, "bytes": got["bytes"], "block": len(block),
                      "peak": peak, "before": before}))


def child(mode, folder, count):
    command = [sys.executable, os.path.abspath(__file__), "--driver", mode, folder, str(count)]
    done = subprocess.run(command, capture_output=True, text=True, env=tool_environment())
    if done.returncode != 0:
        raise RuntimeError(f"{mode} {count}: {done.stderr.strip()}")
    return json.loads(done.stdout.strip().splitlines()[-1])


def bench_export(args):
    """The listing export of names in memory: median time per name, peak memory."""
    rows = []
    for count in args.export_names:
        say(f"export of {count} names in memory: {args.runs} runs")
        samples = [child("export", BENCH_DIR, count) for _ in range(args.runs)]
        seconds = statistics.median(x["seconds"] for x in samples)
        peak = statistics.median(x["peak"] for x in samples)
        before = statistics.median(x["before"] for x in samples)
        rows.append({"names": count, "seconds": seconds, "bytes": samples[0]["bytes"],
                     "block": samples[0]["block"], "peak": peak, "before": before})
    return rows


def report_plugin_alone(export_rows, args):
    lines = []
    out = lines.append
    if export_rows:
        out("Listing export (CopyWdxInfoToClip) of names in memory, scheme BenchPaths:")
        out("")
        out("| names | wall s | µs/name | listing MB | name block MB | peak MB | peak during the export MB |")
        out("|--:|--:|--:|--:|--:|--:|--:|")
        for r in export_rows:
            out(f"| {r['names']:,} | {r['seconds']:.3f} | {r['seconds'] / r['names'] * 1e6:.3f} | "
                f"{mb(r['bytes'])} | {mb(r['block'])} | {mb(r['peak'])} | {mb(r['peak'] - r['before'])} |"
                .replace(",", " "))
        small, large = export_rows[0], export_rows[-1]
        if large is not small:
            growth = (large["seconds"] / large["names"]) / (small["seconds"] / small["names"])
            out("")
            out(f"Time per name at {large['names']:,} names {growth:.2f}x that at {small['names']:,}."
                .replace(",", " "))
        out("")
    return "\n".join(lines)


def mb(n):
    return f"{n / (1024 * 1024):.1f}"


def report(results, sizes, args):
    lines = []
    out = lines.append
    load = os.getloadavg()
    out(f"Machine: {os.cpu_count()} cores; load average {args.load_at_start:.2f} at the start, "
        f"{load[0]:.2f} at the end; {args.runs} runs per tool (exiftool {args.exiftool_runs}), "
        f"medians. Wall and processor time (user and system, all threads): Scribedrop walks "
        f"the folders on one thread while the plug-in renders on another.")
    out("")
    out("| files | entries | workload | tool | wall s | cpu s | peak MB | x ref. | µs/entry | listed |")
    out("|--:|--:|:--|:--|--:|--:|--:|--:|--:|:--|")
    for r in results:
        ratio = r["seconds"] / r["find"] if r["find"] else float("nan")
        per_entry = r["seconds"] / r["entries"] * 1e6
        listed = "ok" if r["count"] == r["expected"] else f"{r['count']} of {r['expected']}"
        if r["same"] is False:
            listed += ", differs from find"
        out(f"| {r['files']:,} | {r['entries']:,} | {r['workload']} | {r['tool']} | "
            f"{r['seconds']:.3f} | {r['cpu']:.3f} | {mb(r['peak'])} | {ratio:.2f} | {per_entry:.2f} | {listed} |"
            .replace(",", " "))
    out("")

    smallest, largest = min(sizes), max(sizes)
    out(f"Time per entry from {smallest:,} to {largest:,} files (largest / smallest):"
        .replace(",", " "))
    out("")
    out("| workload | tool | µs/entry small | µs/entry large | growth |")
    out("|:--|:--|--:|--:|--:|")
    growth = {}
    for workload, _, reference, *_ in WORKLOADS:
        for tool in (reference, "scribedrop", "exiftool"):
            pick = {r["files"]: r for r in results if r["workload"] == workload and r["tool"] == tool}
            if smallest not in pick or largest not in pick:
                continue
            small = pick[smallest]["seconds"] / pick[smallest]["entries"] * 1e6
            large = pick[largest]["seconds"] / pick[largest]["entries"] * 1e6
            growth[(workload, tool)] = large / small
            out(f"| {workload} | {tool} | {small:.2f} | {large:.2f} | {large / small:.2f} |")
    out("")

    out("Goals (Scribedrop):")
    out("")
    missed = []

    def goal(text, ok):
        out(f"- {'met   ' if ok else 'MISSED'} {text}")
        if not ok:
            missed.append(text)

    for r in results:
        if r["tool"] != "scribedrop":
            continue
        ratio = r["seconds"] / r["find"]
        reference = next(w[2] for w in WORKLOADS if w[0] == r["workload"])
        goal(f"{r['workload']} at {r['files']} files: {ratio:.2f}x {reference} (goal {r['goal']}x)",
             ratio <= r["goal"])
        goal(f"{r['workload']} at {r['files']} files: listed {r['count']} entries, "
             f"{r['expected']} expected, same paths and values as {reference}",
             r["count"] == r["expected"] and r["same"])
    for workload, *_ in WORKLOADS:
        if (workload, "scribedrop") in growth and largest != smallest:
            g = growth[(workload, "scribedrop")]
            goal(f"{workload}: time per entry at {largest} files {g:.2f}x that at {smallest} "
                 f"(goal {GOAL_LINEAR}x)", g <= GOAL_LINEAR)
        big = [r for r in results if r["tool"] == "scribedrop" and r["workload"] == workload
               and r["files"] == largest]
        if big:
            r = big[0]
            limit = GOAL_MEMORY_FACTOR * r["listing"] + GOAL_MEMORY_EXTRA
            goal(f"{workload}: peak memory at {largest} files {mb(r['peak'])} MB, listing "
                 f"{mb(r['listing'])} MB, limit {mb(limit)} MB", r["peak"] < limit)
    if largest < 1000000:
        out("")
        out(f"(The linearity and memory goals are stated for 1 000 000 files; this run's "
            f"largest tree has {largest:,}. Run with --large for the full check.)".replace(",", " "))
    return "\n".join(lines), missed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--large", action="store_true",
                        help="also the 1 000 000-file tree (about 4 GB of disk, minutes to make)")
    parser.add_argument("--sizes", help="comma-separated file counts instead of the default trees")
    parser.add_argument("--runs", type=int, default=5, help="measured runs per tool (default 5)")
    parser.add_argument("--exiftool-runs", type=int, default=3,
                        help="measured runs of exiftool (default 3; it is slow)")
    parser.add_argument("--exiftool-max", type=int, default=10000,
                        help="run exiftool only on trees of at most this many files "
                             "(default 10000; it takes milliseconds per file)")
    parser.add_argument("--no-exiftool", dest="exiftool", action="store_false",
                        help="leave exiftool out")
    parser.add_argument("--no-build", action="store_true", help="use build/linux/bin as it is")
    parser.add_argument("--bin", help="measure the scribedrop, Fieldscribe.wcx and fileprops.wdx "
                                      "of this folder instead of building build/linux/bin")
    parser.add_argument("--strict", action="store_true", help="exit 1 when a goal is missed")
    parser.add_argument("--export-names", default=",".join(map(str, EXPORT_NAMES)),
                        help="name counts of the export measurement (default %(default)s; "
                             "empty to leave it out)")
    parser.add_argument("--only", choices=["trees", "plugin", "csv", "instructions"],
                        help="only the tree workloads, only the export of names in memory, "
                             "only the cost of escaping (csv), or only the instructions per entry")
    parser.add_argument("--no-instructions", dest="instructions", action="store_false",
                        help="leave the instruction counts (callgrind) out")
    parser.add_argument("--write-baseline", action="store_true",
                        help="write this run's instructions per entry to bench/baseline-instructions.json")
    parser.add_argument("--workloads", default=",".join(w[0] for w in WORKLOADS),
                        help="comma-separated tree workloads to run (default %(default)s)")
    parser.add_argument("--driver", nargs=3, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.driver:
        mode, folder, count = args.driver
        driver_export(folder, int(count))
        return 0
    args.export_names = [int(n) for n in args.export_names.split(",") if n]
    chosen = args.workloads.split(",")
    WORKLOADS[:] = [w for w in WORKLOADS if w[0] in chosen]

    sizes = [int(s) for s in args.sizes.split(",")] if args.sizes else [10000, 100000]
    if args.large and not args.sizes:
        sizes.append(1000000)
    args.exiftool_runs = min(args.exiftool_runs, args.runs)

    if not ensure_package(TIME, "time"):
        return 2
    counting = args.only == "instructions" or (args.instructions and args.only in (None, "trees"))
    if counting and not ensure_package("valgrind", "valgrind"):
        return 2
    if args.only in ("plugin", "csv", "instructions"):
        args.exiftool = False  # only the tree workloads compare with exiftool
    if args.exiftool and not ensure_package("exiftool", "libimage-exiftool-perl"):
        say("going on without exiftool")
        args.exiftool = False
    if not args.no_build and not args.bin:
        build()
    assemble_bench_folder(os.path.abspath(args.bin) if args.bin else BUILD_BIN)

    args.load_at_start = os.getloadavg()[0]
    missed = []
    if args.only in (None, "trees"):
        results = []
        for files in sizes:
            bench_tree(files, args, results)
        table, missed = report(results, sizes, args)
        print(table)
        print()
    if counting:
        rows = bench_instructions(args)
        table, instruction_missed = report_instructions(rows)
        missed += instruction_missed
        print(table)
        print()
        if args.write_baseline:
            write_baseline(rows)
    if args.only in (None, "csv"):
        rows = []
        for files in sizes:
            bench_escaping(files, args, rows)
        table, csv_missed = report_escaping(rows)
        missed += csv_missed
        print(table)
        print()
    if args.only in (None, "plugin"):
        export_rows = bench_export(args) if args.export_names else []
        print(report_plugin_alone(export_rows, args))
    return 1 if args.strict and missed else 0


if __name__ == "__main__":
    sys.exit(main())
