#!/usr/bin/env python3
"""Scheme-store benchmark: a packing run choosing among many schemes.

Loads Fieldscribe.wcx in this process (ctypes) as a host does and packs one file
into a target whose extension names one scheme of a scheme file holding 1 000 and
10 000 schemes (each with the keys the dialog writes). A run lists every scheme's
extension to choose one, then loads the chosen scheme, so its time shows how the
scheme store scales with the number of schemes. The goal: well under a second at
10 000 schemes. It is a measurement, never a test.

Run from anywhere:  python3 bench/scheme_bench.py [--counts 1000,10000] [--runs 3]
                                                  [--bin FOLDER]
"""
import argparse
import ctypes
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_BIN = os.path.join(ROOT, "build", "linux", "bin")
GOAL_SECONDS = 0.5

SCHEME_KEYS = ("header", "before", "between", "wdxinfo", "after", "footer", "DirectoryText",
               "ExtensionList", "AdditionalText", "DisplayComment", "AddCounter=0",
               "DoNotWriteEmpty=1", "SaveErrorLog=1", "MaxRight=12", "IntervalNbr=0",
               "CounterLength=0", "CounterPos=0", "RecursionDepth=1", "strReplaceValue",
               "strReplace=0")


def scheme_file(count):
    lines = ["; scheme store benchmark", ""]
    for i in range(count):
        lines.append(f"[Scheme {i:05d}]")
        lines.append('use="c"')
        lines.append(f'Extension=".s{i:05d}"')
        lines.append('Divider=""')
        lines.append('name="%N"')
        for key in SCHEME_KEYS:
            lines.append(key if "=" in key else f'{key}=""')
        lines.append("")
    return "\r\n".join(lines)


class PackDefaults(ctypes.Structure):
    _fields_ = [("size", ctypes.c_int32), ("lo", ctypes.c_uint32), ("hi", ctypes.c_uint32),
                ("DefaultIniName", ctypes.c_char * 260)]


def bench(count, runs, binaries):
    folder = tempfile.mkdtemp(prefix=f"fs-schemes-{count}-")
    try:
        shutil.copy2(os.path.join(binaries, "Fieldscribe.wcx"), folder)
        with open(os.path.join(folder, "Fieldscribe.ini"), "w") as f:
            # One catalogued plug-in: an empty catalogue means "not configured yet".
            f.write("[Main]\nKnownPlugin=1\nAssocSchemExt=1\nRememberLast=0\nRun=0\n\n"
                    "[PluginList]\nnone.wdx=/nonexistent/none.wdx\n")
        with open(os.path.join(folder, "Scheme.ini"), "w") as f:
            f.write(scheme_file(count))
        src = os.path.join(folder, "src") + "/"
        os.makedirs(src)
        with open(src + "a.txt", "w") as f:
            f.write("a")
        lib = ctypes.CDLL(os.path.join(folder, "Fieldscribe.wcx"))
        defaults = PackDefaults(ctypes.sizeof(PackDefaults), 10, 2,
                                os.path.join(folder, "wcx.ini").encode())
        lib.PackSetDefaultParams(ctypes.byref(defaults))
        wanted = count // 2
        target = os.path.join(folder, f"out.s{wanted:05d}")
        samples = []
        for _ in range(runs):
            if os.path.exists(target):
                os.remove(target)
            # Processor time of this process: on a busy machine wall time measures
            # the neighbours as well.
            start = time.process_time()
            rc = lib.PackFiles(target.encode(), None, src.encode(), b"a.txt\0\0", 0)
            samples.append(time.process_time() - start)
            if rc != 0 or not os.path.exists(target):
                print(f"  {count} schemes: PackFiles returned {rc}, no listing", file=sys.stderr)
                return None
        with open(target, "rb") as f:
            listing = f.read()
        if listing != b"a.txt\r\n":
            print(f"  {count} schemes: unexpected listing {listing!r}", file=sys.stderr)
            return None
        return statistics.median(samples)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--counts", default="1000,10000", help="scheme counts (default 1000,10000)")
    parser.add_argument("--runs", type=int, default=3, help="measured runs per count (default 3)")
    parser.add_argument("--bin", default=BUILD_BIN, help="folder holding Fieldscribe.wcx")
    args = parser.parse_args()
    missed = False
    print(f"{'schemes':>8}  {'median CPU s':>12}  goal (< {GOAL_SECONDS} s)")
    for count in (int(c) for c in args.counts.split(",")):
        seconds = bench(count, args.runs, os.path.abspath(args.bin))
        if seconds is None:
            missed = True
            continue
        ok = seconds < GOAL_SECONDS
        missed = missed or not ok
        print(f"{count:>8}  {seconds:>12.3f}  {'met' if ok else 'MISSED'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
