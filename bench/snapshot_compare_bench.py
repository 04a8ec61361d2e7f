#!/usr/bin/env python3
"""Snapshot comparison benchmark: two snapshots of a large tree compared by Scribedrop.

Writes two snapshots in the Snapshot scheme's form (1 000 000 entries by default, a
folder every 1 000 entries) where the second has 5 % of the files changed (size or
hash), added or removed and 1 % moved to another folder, then runs
`scribedrop /C=old /C=new /O=changes` (the differences written by the plug-in with the
ready scheme Changes) and reports its wall-clock and processor time,
its peak memory (from the kernel's accounting of the child) and the differences by
kind. The goals: at most 2 s and 250 MB peak memory on the two-core build machine.

Then, against rsync: two real trees of the same shape (--trees files, 100 000 by
default, made in a temporary folder; every time set alike but for the changed files),
compared by `rsync -rtn --delete --itemize-changes --checksum new/ old/` (-t and
--delete so that it reports what the comparison reports: times and removals) and by
Scribedrop three ways: both trees snapshotted (every file read) and the snapshots
compared, which is rsync's work; the old snapshot with the new tree as it is (only the
new side read, the usual case); and the two snapshots alone. The tools alternate run by
run; the files are in the page cache for all (each run reads them all). rsync's
entries and Scribedrop's differences are counted by kind.

It is a measurement, never a test.

Run from anywhere:  python3 bench/snapshot_compare_bench.py [--entries 1000000]
                         [--runs 3] [--trees 100000] [--tree-runs 3] [--bin FOLDER]
"""
import argparse
import collections
import hashlib
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_BIN = os.path.join(ROOT, "build", "linux", "bin")
GOAL_SECONDS = 2.0
GOAL_MEGABYTES = 250


def entry(path, kind, size, second, digest):
    size_text = "null" if size is None else str(size)
    sha = "null" if digest is None else '"%s"' % digest
    return ('{"path":"%s","type":"%s","size":%s,"modified":"2026-01-01T00:00:%02d.123456789Z","sha256":%s}\n'
            % (path, kind, size_text, second, sha))


def write_snapshots(folder, count):
    """The two snapshots and the differences expected, by kind."""
    rng = random.Random(38)
    expected = collections.Counter()
    with open(os.path.join(folder, "old.snapshot"), "w") as old, \
            open(os.path.join(folder, "new.snapshot"), "w") as new:
        for i in range(count):
            group = i // 1000
            if i % 1000 == 0:
                line = entry("data/f%04d/" % group, "folder", None, 0, None)
                old.write(line)
                new.write(line)
                continue
            digest = hashlib.sha256(b"%d" % i).hexdigest()
            path = "data/f%04d/file%07d.txt" % (group, i)
            old_line = entry(path, "file", 1 + i % 5000, i % 60, digest)
            old.write(old_line)
            draw = rng.random()
            if draw < 0.02:
                new.write(entry(path, "file", 2 + i % 5000, i % 60, digest[::-1]))
                expected["changed"] += 1
            elif draw < 0.035:
                expected["removed"] += 1
            elif draw < 0.05:
                new.write(old_line)
                new.write(entry("data/f%04d/new%07d.txt" % (group, i), "file", 7, 1,
                                hashlib.sha256(b"new %d" % i).hexdigest()))
                expected["added"] += 1
            elif draw < 0.06:
                new.write(entry("data/f%04d/file%07d.txt" % ((group + 7) % (count // 1000 + 1), i), "file",
                                1 + i % 5000, i % 60, digest))
                expected["moved"] += 1
            else:
                new.write(old_line)
    return expected


def install(work, binaries):
    """A copy of Scribedrop with its settings and the ready schemes beside it."""
    app = os.path.join(work, "app")
    os.makedirs(app)
    shutil.copy2(os.path.join(binaries, "scribedrop"), app)
    with open(os.path.join(app, "Scribedrop.ini"), "w") as f:
        f.write("[Main]\npathSend2Wdx=%s\nFieldscribe.ini=%s\nFieldscribe.wcx=%s\n"
                % (os.path.join(app, "contplug.ini"), os.path.join(app, "Fieldscribe.ini"),
                   os.path.join(binaries, "Fieldscribe.wcx")))
    with open(os.path.join(app, "Fieldscribe.ini"), "w") as f:
        f.write("[Main]\n[PluginList]\nfileprops.wdx=%s\n" % os.path.join(binaries, "fileprops.wdx"))
    shutil.copy2(os.path.join(ROOT, "examples", "Scheme.ini"), os.path.join(app, "Scheme.ini"))
    return os.path.join(app, "scribedrop")


def run(command, stdin=None, stdout=subprocess.DEVNULL):
    """One run: exit code, wall-clock and processor seconds and peak memory (MB) of the child."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE if stdin is not None else None, stdout=stdout)
    if stdin is not None:
        child.stdin.write(stdin)
        child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def write_trees(folder, count):
    """Two trees of `count` files with the snapshots' mix of changes; the kinds generated."""
    rng = random.Random(38)
    expected = collections.Counter()
    stamp = 1767225600 * 10**9  # 2026-01-01
    old_root, new_root = os.path.join(folder, "old", "data"), os.path.join(folder, "new", "data")
    groups = count // 1000 + 1
    for root in (old_root, new_root):
        for group in range(groups):
            os.makedirs(os.path.join(root, "f%04d" % group))

    def put(root, rel, content, changed=False):
        path = os.path.join(root, rel)
        with open(path, "wb") as f:
            f.write(content)
        t = stamp + (60 * 10**9 if changed else 0)
        os.utime(path, ns=(t, t))

    for i in range(count):
        group = i // 1000
        rel = "f%04d/file%07d.txt" % (group, i)
        content = (b"%d " % i) * (1 + i % 40)
        put(old_root, rel, content)
        draw = rng.random()
        if draw < 0.02:
            put(new_root, rel, content + b"+", changed=True)
            expected["changed"] += 1
        elif draw < 0.035:
            expected["removed"] += 1
        elif draw < 0.05:
            put(new_root, rel, content)
            put(new_root, "f%04d/new%07d.txt" % (group, i), b"new %d" % i)
            expected["added"] += 1
        elif draw < 0.06:
            put(new_root, "f%04d/file%07d.txt" % ((group + 7) % groups, i), content)
            expected["moved"] += 1
        else:
            put(new_root, rel, content)
    # Folders alike on both sides, as in the generated snapshots.
    for root in (old_root, new_root):
        for group in range(groups):
            os.utime(os.path.join(root, "f%04d" % group), ns=(stamp, stamp))
        os.utime(root, ns=(stamp, stamp))
    return old_root, new_root, expected


def compare_trees(work, program, count, runs):
    """rsync and Scribedrop on two real trees; prints a table."""
    trees = os.path.join(work, "trees")
    old_root, new_root, expected = write_trees(trees, count)
    old_snap, new_snap = os.path.join(work, "tree-old.snapshot"), os.path.join(work, "tree-new.snapshot")
    changes = os.path.join(work, "tree-changes.jsonl")
    itemized = os.path.join(work, "rsync.txt")

    def snapshot(root, target):
        return [program, "/S=Snapshot", "/O=" + target], (root + "/\n").encode()

    tools = {
        "rsync": lambda: run(["rsync", "-rtn", "--delete", "--itemize-changes", "--checksum",
                              new_root + "/", old_root + "/"], stdout=open(itemized, "wb")),
        "both snapshotted": None,
        "old snapshot with the tree": lambda: run([program, "/C=" + old_snap, "/O=" + changes],
                                                  stdin=(new_root + "/\n").encode()),
        "two snapshots": lambda: run([program, "/C=" + old_snap, "/C=" + new_snap, "/O=" + changes]),
    }

    def both():
        results = [run(*snapshot(old_root, old_snap)), run(*snapshot(new_root, new_snap)),
                   run([program, "/C=" + old_snap, "/C=" + new_snap, "/O=" + changes])]
        return (results[-1][0], sum(r[1] for r in results), sum(r[2] for r in results),
                max(r[3] for r in results))
    tools["both snapshotted"] = both
    figures = collections.defaultdict(list)
    for _ in range(runs):
        for name, tool in tools.items():
            code, wall, cpu, peak = tool()
            if code not in (0, 15):
                sys.exit("%s ended with %d" % (name, code))
            figures[name].append((wall, cpu, peak))
    rsync_kinds = collections.Counter()
    for line in open(itemized, "rb"):
        flags = line[:11]
        kind = ("removed" if flags.startswith(b"*deleting") else "added" if flags[2:] == b"+++++++++"
                else "changed")
        rsync_kinds[kind] += 1
    found = collections.Counter(json.loads(line)["change"] for line in open(changes, encoding="utf-8"))
    print()
    print("two trees of %d files (%d runs, medians):" % (count, runs))
    print("  generated:          %s" % dict(sorted(expected.items())))
    print("  rsync's entries:    %s (a move is a deletion and a new entry)" % dict(sorted(rsync_kinds.items())))
    print("  scribedrop's:       %s" % dict(sorted(found.items())))
    print("  %-30s %8s %8s %8s" % ("", "wall s", "cpu s", "peak MB"))
    for name, values in figures.items():
        print("  %-30s %8.2f %8.2f %8.0f" % (name, statistics.median(v[0] for v in values),
                                             statistics.median(v[1] for v in values), max(v[2] for v in values)))
    if found != expected:
        sys.exit("the differences found in the trees are not the ones generated")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--entries", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--trees", type=int, default=100000, help="files per tree against rsync (0: none)")
    parser.add_argument("--tree-runs", type=int, default=3)
    parser.add_argument("--bin", default=BUILD_BIN)
    args = parser.parse_args()
    for name in ("scribedrop", "Fieldscribe.wcx"):
        if not os.path.exists(os.path.join(args.bin, name)):
            sys.exit("no %s in %s: build the linux preset first" % (name, args.bin))
    work = tempfile.mkdtemp(prefix="snapshot_bench_")
    try:
        program = install(work, args.bin)
        expected = write_snapshots(work, args.entries)
        times, cpu, peaks = [], [], []
        for _ in range(args.runs):
            code, wall, seconds, peak = run([program, "/C=" + os.path.join(work, "old.snapshot"),
                                             "/C=" + os.path.join(work, "new.snapshot"),
                                             "/O=" + os.path.join(work, "changes.jsonl")])
            times.append(wall)
            cpu.append(seconds)
            peaks.append(peak)
            if code != 15:
                sys.exit("scribedrop ended with %d, not 15 (differences found)" % code)
        found = collections.Counter(json.loads(line)["change"]
                                    for line in open(os.path.join(work, "changes.jsonl"), encoding="utf-8"))
        # Each moved, changed and removed file is found; folders of added or removed
        # entries are not in the generated snapshots' changes (their times are equal).
        print("entries per side:  %d" % args.entries)
        print("differences found: %s" % dict(sorted(found.items())))
        print("generated:         %s" % dict(sorted(expected.items())))
        print("wall-clock:        median %.2f s (goal %.1f s)" % (statistics.median(times), GOAL_SECONDS))
        print("processor:         median %.2f s" % statistics.median(cpu))
        print("peak memory:       %.0f MB (goal %d MB)" % (max(peaks), GOAL_MEGABYTES))
        if found != expected:
            sys.exit("the differences found are not the ones generated")
        if args.trees:
            if not shutil.which("rsync"):
                sys.exit("no rsync to compare with (or --trees 0)")
            compare_trees(work, program, args.trees, args.tree_runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
