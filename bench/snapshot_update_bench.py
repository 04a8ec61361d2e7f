#!/usr/bin/env python3
"""Snapshot update and verification benchmark: Scribedrop against find and sha256sum.

On the generated tree of bench/listing_bench.py (100 000 files by default, made
under build/bench-trees/ when missing), makes a snapshot with the scheme Snapshot,
then measures, alternating the tools run by run, medians of wall-clock and
processor time:

  update   scribedrop /U=<that snapshot> of the unchanged tree (no file read: every
           hash is taken over), the result checked byte for byte against the snapshot
           against  find DIR -printf '%P\\t%y\\t%s\\t%T@\\n'  (the same fields, no read)
           goal: at most 1.3x find
  verify   scribedrop /C=<that snapshot> /V: every file read and hashed again, the
           tree walked and compared, nothing reported (exit code 0)
           against  sha256sum --quiet -c SUMS  (the same files, listed beforehand)
           goal: at most 1.1x sha256sum

The files are in the page cache for both sides (each was read the run before): the
comparison is of the work done per file, not of the disk. It is a measurement,
never a test.

Run from anywhere:  python3 bench/snapshot_update_bench.py [--files 100000]
                                                           [--runs 5] [--bin FOLDER]
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listing_bench  # noqa: E402  the tree generator shared with the listing benchmark
import snapshot_compare_bench  # noqa: E402  the installed copy of Scribedrop it sets up

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_BIN = os.path.join(ROOT, "build", "linux", "bin")
GOAL_UPDATE = 1.3
GOAL_VERIFY = 1.1


def install(work, binaries):
    """A copy of Scribedrop with its settings beside it, cataloguing the built fileprops."""
    return snapshot_compare_bench.install(work, binaries)


def timed(command, cwd=None, stdout=subprocess.DEVNULL, ok=(0,)):
    """Wall-clock and processor time (every thread of the child) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    code = subprocess.call(command, cwd=cwd, stdout=stdout, stderr=subprocess.DEVNULL,
                           env=listing_bench.tool_environment())
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code not in ok:
        sys.exit("%s ended with %d" % (" ".join(command), code))
    return wall, after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bin", default=BUILD_BIN)
    args = parser.parse_args()
    for name in ("scribedrop", "Fieldscribe.wcx", "fileprops.wdx"):
        if not os.path.exists(os.path.join(args.bin, name)):
            sys.exit("no %s in %s: build the linux preset first" % (name, args.bin))
    tree = listing_bench.ensure_tree(args.files)
    base = os.path.dirname(tree)
    work = tempfile.mkdtemp(prefix="snapshot_update_bench_")
    try:
        program = install(work, args.bin)
        selection = os.path.join(work, "selection.txt")
        with open(selection, "w") as f:
            f.write(tree + "/\n")
        snapshot = os.path.join(work, "tree.snapshot")
        updated = os.path.join(work, "updated.snapshot")
        made, _ = timed([program, "/L=" + selection, "/S=Snapshot", "/O=" + snapshot])
        sums = os.path.join(work, "SUMS")
        with open(sums, "wb") as out:
            subprocess.run(["find", os.path.basename(tree), "-type", "f", "-exec", "sha256sum", "{}", "+"],
                           cwd=base, stdout=out, check=True)
        entries = sum(1 for _ in open(snapshot, "rb"))
        files = sum(1 for _ in open(sums, "rb"))

        results = {name: ([], []) for name in ("update", "find", "verify", "sha256sum")}
        for _ in range(args.runs):
            for name, command, cwd, ok in (
                    ("update", [program, "/L=" + selection, "/U=" + snapshot, "/O=" + updated], None, (0,)),
                    ("find", ["find", tree, "-printf", "%P\t%y\t%s\t%T@\n"], None, (0,)),
                    ("verify", [program, "/L=" + selection, "/C=" + snapshot, "/V", "/O=-"], None, (0,)),
                    ("sha256sum", ["sha256sum", "--quiet", "-c", sums], base, (0,))):
                wall, cpu = timed(command, cwd=cwd, ok=ok)
                results[name][0].append(wall)
                results[name][1].append(cpu)
            if open(updated, "rb").read() != open(snapshot, "rb").read():
                sys.exit("the snapshot made again is not the snapshot of the unchanged tree")

        def median(name, which=0):
            return statistics.median(results[name][which])

        print("tree:              %s (%d entries, %d files)" % (tree, entries, files))
        print("snapshot made:     %.2f s (scheme Snapshot, every file read)" % made)
        print("| workload | tool | wall s | cpu s | x reference |")
        print("|:--|:--|--:|--:|--:|")
        for name, reference in (("update", "find"), ("verify", "sha256sum")):
            for tool in (name, reference):
                print("| %s | %s | %.3f | %.3f | %.2f |" % (
                    name, "scribedrop" if tool == name else tool, median(tool), median(tool, 1),
                    median(tool) / median(reference)))
        update_ratio = median("update") / median("find")
        verify_ratio = median("verify") / median("sha256sum")
        print("update / find:        %.2f (goal %.1f)%s" % (update_ratio, GOAL_UPDATE,
                                                           "" if update_ratio <= GOAL_UPDATE else "  MISSED"))
        print("verify / sha256sum:   %.2f (goal %.1f)%s" % (verify_ratio, GOAL_VERIFY,
                                                           "" if verify_ratio <= GOAL_VERIFY else "  MISSED"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
