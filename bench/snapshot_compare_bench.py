#!/usr/bin/env python3
"""Snapshot comparison benchmark: two snapshots of a large tree compared by Scribedrop.

Writes two snapshots in the Snapshot scheme's form (1 000 000 entries by default, a
folder every 1 000 entries) where the second has 5 % of the files changed (size or
hash), added or removed and 1 % moved to another folder, then runs
`scribedrop /C=old /C=new /O=changes` (the differences written by the plug-in with the
ready scheme Changes) and reports its wall-clock and processor time,
its peak memory (from the kernel's accounting of the child) and the differences by
kind. The goals: at most 2 s and 250 MB peak memory on the two-core build machine.
It is a measurement, never a test.

Run from anywhere:  python3 bench/snapshot_compare_bench.py [--entries 1000000]
                                                            [--runs 3] [--bin FOLDER]
"""
import argparse
import collections
import hashlib
import json
import os
import random
import resource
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
        f.write("[Main]\n[PluginList]\n")
    shutil.copy2(os.path.join(ROOT, "examples", "Scheme.ini"), os.path.join(app, "Scheme.ini"))
    return os.path.join(app, "scribedrop")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--entries", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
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
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            code = subprocess.call([program, "/C=" + os.path.join(work, "old.snapshot"),
                                    "/C=" + os.path.join(work, "new.snapshot"),
                                    "/O=" + os.path.join(work, "changes.jsonl")])
            times.append(time.perf_counter() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
            peaks.append(after.ru_maxrss / 1024)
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
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
