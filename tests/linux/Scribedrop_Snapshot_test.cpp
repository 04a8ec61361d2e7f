// Snapshots through the real Scribedrop and the real fileprops: the ready schemes
// Snapshot and SnapshotQuick over a tree of awkward names, read back by Python's json
// and checked against what Python's os and hashlib see of the same files.
#include "FirstUse.h"
#include "Scribedrop.h"
#include "DevToolsPipe.h"
#include "TestSupport.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ProgramCopy.h"
#include "ShellCommand.h"

namespace {

namespace stdfs = std::filesystem;
using fstest::Join;
using fstest::Quoted;
using fstest::Shell;
using fstest::WriteFile;

// Reads a snapshot with Python's json and checks every object against the files as
// Python sees them: argv snapshot, folder the paths are relative to, listed folder,
// "full" or "quick". Prints one line per problem, then "checked <n>".
const char kSnapshotReader[] = R"py(
import datetime, hashlib, json, os, stat, sys
snapshot, base, listed, form = sys.argv[1:5]
data = open(snapshot, "rb").read()
problems = []
if data.startswith(b"\xef\xbb\xbf"): problems.append("a byte order mark")
if not data.endswith(b"\n"): problems.append("no line end after the last line")
keys = {"path", "type", "size", "modified"} | ({"sha256"} if form == "full" else set())
def utc(ns):
    text = datetime.datetime.fromtimestamp(ns // 10**9, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S")
    fraction = ("%09d" % (ns % 10**9)).rstrip("0")
    return text + ("." + fraction if fraction else "") + "Z"
seen = []
for number, raw in enumerate(data.split(b"\n")[:-1], 1):
    if raw.endswith(b"\r"): problems.append("line %d ends in CR LF" % number)
    try:
        entry = json.loads(raw.decode("utf-8"))
    except ValueError as e:
        problems.append("line %d is no JSON: %s" % (number, e)); continue
    if set(entry) != keys: problems.append("line %d has the members %s" % (number, sorted(entry)))
    rel = entry.get("path", "")
    seen.append(rel)
    full = os.path.join(base, rel)
    own = os.lstat(full)
    kind = "link" if stat.S_ISLNK(own.st_mode) else "folder" if stat.S_ISDIR(own.st_mode) else "file"
    want = {"type": kind}
    try:
        target = os.stat(full)
    except OSError:
        target = None
    want["size"] = None if kind == "folder" or target is None else target.st_size
    want["modified"] = None if target is None else utc(target.st_mtime_ns)
    if form == "full":
        regular = target is not None and stat.S_ISREG(target.st_mode)
        want["sha256"] = hashlib.sha256(open(full, "rb").read()).hexdigest() if regular else None
    if (kind == "folder") != rel.endswith("/"): problems.append("%r: a folder's path ends in /, only a folder's" % rel)
    for key, value in want.items():
        if key in entry and entry[key] != value:
            problems.append("%r: %s is %r, not %r" % (rel, key, entry[key], value))
expected = [os.path.relpath(listed, base) + "/"]
for folder, folders, files in os.walk(listed):
    rel = os.path.relpath(folder, base)
    # The walk leaves out a link to nothing, as every listing does.
    expected += [rel + "/" + f + "/" for f in folders]
    expected += [rel + "/" + f for f in files if os.path.exists(os.path.join(folder, f))]
if sorted(seen) != sorted(expected):
    problems.append("entries: only listed %r, only on disk %r" % (sorted(set(seen) - set(expected)), sorted(set(expected) - set(seen))))
for p in problems: print(p)
print("checked %d" % len(seen))
)py";

// Reads the differences (the ready scheme Changes) with Python's json: one line per
// object, "<change> <path in hex> <from in hex, or -> <what, comma-separated, or ->",
// sorted; or the problem.
const char kChangesReader[] = R"py(
import json, sys
data = open(sys.argv[1], "rb").read()
out = []
for number, raw in enumerate(data.split(b"\n")[:-1], 1):
    entry = json.loads(raw.decode("utf-8"))
    if set(entry) != {"change", "path", "from", "what"}:
        print("line %d has the members %s" % (number, sorted(entry)))
    if (entry.get("from") is not None) != (entry["change"] == "moved"):
        print("line %d: only a move has \"from\"" % number)
    if entry.get("what") == "":
        print("line %d: nothing differs is null, not \"\"" % number)
    out.append("%s %s %s %s" % (entry["change"], entry["path"].encode().hex(),
                                (entry.get("from") or "").encode().hex() or "-", entry.get("what") or "-"))
if data and not data.endswith(b"\n"): print("no line end after the last line")
for line in sorted(out): print(line)
)py";

// Checks one comparison's differences (the ready scheme Changes) against what
// `rsync -rtn --delete --itemize-changes --checksum <new>/ <old>/` says of the same two
// trees. argv: rsync's output (run under LC_ALL=C, so every byte outside ASCII's
// printable ones comes as \#ooo), the differences, the old and the new tree, the
// listed folder's name, a file of the paths made unreadable (hex, one a line: rsync's
// checksum of a file it cannot read is no content), a file of the differences rsync
// cannot see ("<change> <path in hex> <what>" a line). rsync's deletions must be our
// removals, its new entries our additions, its changed checksum, size and time our
// sha256, size and modified; a move is one of its deletions and one of its new
// entries, said once; nothing of ours is left over, and nothing said twice that rsync
// says once (names that differ only in bytes that are not UTF-8 are written alike, so
// they are counted, not told apart). An entry rsync replaces by one of
// another type (a file by a folder) is deleted without rsync saying so. Prints each
// problem, then "moves <n>".
const char kRsyncAgreement[] = R"py(
import collections, json, os, re, sys
rsync_file, changes_file, old_root, new_root, top, unreadable_file, extra_file = sys.argv[1:8]
def lines(name): return [l for l in open(name).read().split("\n") if l]
unreadable = {bytes.fromhex(h) for h in lines(unreadable_file)}
problems = []
# Names that differ only in bytes that are not UTF-8 are one path to us: counted.
def ours(raw): return top + "/" + ("" if raw == b"./" else raw.decode("utf-8", "replace"))
deleted, added, changed = collections.Counter(), collections.Counter(), collections.Counter()
def is_folder(root, raw):
    full = os.path.join(os.fsencode(root), raw.rstrip(b"/"))
    return os.path.isdir(full) and not os.path.islink(full)
seen = 0
for line in open(rsync_file, "rb").read().split(b"\n"):
    if not line: continue
    seen += 1
    flags = line[:11].decode("ascii", "replace")
    raw = re.sub(rb"\\#([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), line[12:])
    path = ours(raw)
    if flags.startswith("*deleting"):
        deleted[path] += 1
    elif flags[1] not in "fd":
        problems.append("rsync: an entry of a kind no case makes: %r" % line)
    elif flags[2:] == "+++++++++":
        added[path] += 1
        if os.path.lexists(os.path.join(os.fsencode(old_root), raw.rstrip(b"/"))) and \
           is_folder(old_root, raw) != raw.endswith(b"/"):
            deleted[ours(raw.rstrip(b"/") + (b"/" if is_folder(old_root, raw) else b""))] += 1
    else:
        what = {w for flag, w in zip(flags[2:5], ("sha256", "size", "modified")) if flag != "."}
        if raw in unreadable: what.discard("sha256")
        if what: changed[(path, ",".join(sorted(what)))] += 1
extra = collections.Counter()
for l in lines(extra_file):
    change, path, what = l.split(" ")
    extra[(change, bytes.fromhex(path).decode("utf-8"), ",".join(sorted(what.split(","))))] += 1
def take(counter, key):
    if counter[key] <= 0: return False
    counter[key] -= 1
    return True
moves = 0
data = open(changes_file, "rb").read()
for raw in data.split(b"\n")[:-1]:
    e = json.loads(raw.decode("utf-8"))
    change, path, source = e["change"], e["path"], e.get("from")
    what = ",".join(sorted(set((e.get("what") or "").split(",")) - {""}))
    if take(extra, (change, path, what)): continue
    if change == "moved":
        moves += 1
        if not take(deleted, source) or not take(added, path):
            problems.append("moved %r from %r: rsync has no deletion and new entry for it" % (path, source))
    elif not ((change == "removed" and take(deleted, path)) or (change == "added" and take(added, path)) or
              (change == "changed" and take(changed, (path, what)))):
        problems.append("%s %r (%s): rsync says otherwise" % (change, path, what))
for path in sorted(deleted.elements()): problems.append("rsync deletes %r, not reported" % path)
for path in sorted(added.elements()): problems.append("rsync has %r new, not reported" % path)
for path, what in sorted(changed.elements()): problems.append("rsync has %r changed (%s), not reported" % (path, what))
for change, path, what in sorted(extra.elements()): problems.append("%s %r (%s) not reported" % (change, path, what))
if not seen and not lines(extra_file): problems.append("rsync saw no change")
for p in problems: print(p)
print("moves %d" % moves)
)py";

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "no python3 to read the snapshots";
        app_ = root_ / "app";
        exe_ = fstest::InstallScribedrop(app_, fstest::SettingsWithFileprops());
        WriteFile(Join(app_, "Scheme.ini"), fs::kStarterSchemes);
        WriteFile(root_ / "snapshot.py", kSnapshotReader);
        WriteFile(root_ / "changes.py", kChangesReader);
    }
    // Scribedrop run in the test's folder with `arguments`, the selection `selected`
    // on standard input, after `wrapper` (a program that starts it); its exit code,
    // standard error in err.txt.
    int Scribedrop(const std::string& selected, const std::string& arguments, const std::string& wrapper = "") {
        return Shell("cd " + Quoted(root_.path()) + " && printf '%s\\n' " + Quoted(selected) + " | " + wrapper +
                     Quoted(exe_) + " " + arguments + " 2>" + Quoted(root_ / "err.txt"));
    }
    // The test build of fileprops in the catalogue, under the name the schemes use: it
    // records each file it opens in the file the returned wrapper names.
    std::string CountingFileprops() {
        WriteFile(Join(app_, "Fieldscribe.ini"),
                  "[Main]\n[PluginList]\nfileprops.wdx=" + fstest::BinFile(fstest::WdxName("fileprops_counting")) + "\n");
        return "env FILEPROPS_TEST_OPEN_LOG=" + Quoted(root_ / "opens.log") + " ";
    }
    // The files the counting fileprops opened since the last call, "<why> <path>"
    // each ("hash": read for a hash, "check": opened to learn it can be read), sorted.
    std::vector<std::string> Opens() {
        std::vector<std::string> opens;
        const std::string log = stdfs::exists(root_ / "opens.log") ? fstest::ReadFile(root_ / "opens.log") : "";
        for (size_t at = 0, end; (end = log.find('\0', at)) != std::string::npos; at = end + 1) {
            std::string record = log.substr(at, end - at);
            std::replace(record.begin(), record.begin() + std::min<size_t>(record.size(), 6), '\t', ' ');
            opens.push_back(record);
        }
        stdfs::remove(root_ / "opens.log");
        std::sort(opens.begin(), opens.end());
        return opens;
    }
    // Root reads every file: taken out of the bounding set, its power over
    // permissions stays away from Scribedrop too. Empty when no wrapper is needed.
    static bool WithoutRootPowers(std::string& wrapper) {
        if (geteuid() != 0) return true;
        if (Shell("command -v setpriv >/dev/null") != 0) return false;
        wrapper = "setpriv --bounding-set=-dac_override,-dac_read_search ";
        return true;
    }
    std::string Errors() { return fstest::ReadFile(root_ / "err.txt"); }
    // The differences file as kChangesReader puts it, one line each.
    std::vector<std::string> ChangesRead(const std::string& changes) {
        EXPECT_EQ(Shell("python3 " + Quoted(root_ / "changes.py") + " " + Quoted(changes) + " >" +
                        Quoted(root_ / "read.txt")),
                  0);
        std::vector<std::string> lines;
        std::istringstream in(fstest::ReadFile(root_ / "read.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fstest::TempDir root_;
    std::string app_, exe_;
};

// A tree of names a line-based or quoting reader gets wrong, a path past 1000
// characters, an empty file, a link to a file, and times with and without a
// sub-second part: every entry once, as Python sees it.
TEST_F(Snapshots, ReadBackByPythonAsTheFilesAre) {
    const std::string data = root_ / "data";
    std::string deep = "deep";
    for (int i = 0; i < 5; ++i) deep = Join(deep, std::string(200, char('k' + i)));
    for (const std::string& folder : {std::string("odd \"folder\"\\ name"), std::string("empty folder"), deep})
        fstest::MakeDir(Join(data, folder));
    const std::string names[] = {"plain.txt", "new\nline.txt", "carriage\rreturn", "quote\"d", "back\\slash",
                                 "tab\tname", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.txt", "empty",
                                 "odd \"folder\"\\ name/inner\n\"file\"", Join(deep, "far.txt")};
    for (size_t i = 0; i < std::size(names); ++i)
        WriteFile(Join(data, names[i]), std::string(names[i] == "empty" ? 0 : i * 777 + 1, char('a' + i)));
    ASSERT_EQ(symlink("plain.txt", Join(data, "link to plain").c_str()), 0);
    ASSERT_EQ(symlink("nothing here", Join(data, "dangling").c_str()), 0);
    // Times the file system keeps to the nanosecond: a fraction, none, a single digit.
    ASSERT_EQ(Shell("python3 -c " +
                    Quoted("import os,sys\n"
                           "os.utime(sys.argv[1], ns=(0, 1236236649123456789))\n"
                           "os.utime(sys.argv[2], ns=(0, 1236236649000000000))\n"
                           "os.utime(sys.argv[3], ns=(0, 951868799500000000))\n") +
                    " " + Quoted(Join(data, "plain.txt")) + " " + Quoted(Join(data, "empty")) + " " +
                    Quoted(Join(data, "odd \"folder\"\\ name"))),
              0);
    ASSERT_GT(Join(data, Join(deep, "far.txt")).size() - root_.path().size(), 1000u);

    struct Case {
        const char* scheme;
        const char* form;
    } cases[] = {{"Snapshot", "full"}, {"SnapshotQuick", "quick"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const std::string snapshot = root_ / (std::string(c.scheme) + ".jsonl");
        ASSERT_EQ(Scribedrop(data + "/", "/S=" + std::string(c.scheme) + " /O=" + Quoted(snapshot)), 0) << Errors();
        EXPECT_EQ(Errors(), "");
        ASSERT_EQ(Shell("python3 " + Quoted(root_ / "snapshot.py") + " " + Quoted(snapshot) + " " +
                        Quoted(root_.path()) + " " + Quoted(data) + " " + c.form + " >" + Quoted(root_ / "check.txt")),
                  0);
        // The tree's folders (data, three named, five deep), its files and the link.
        EXPECT_EQ(fstest::ReadFile(root_ / "check.txt"), "checked " + std::to_string(9 + std::size(names) + 1) + "\n")
            << fstest::ReadFile(snapshot);
    }
}

// One difference as kChangesReader writes it.
std::string Diff(const char* change, const std::string& path, const std::string& from = "", const char* what = "-") {
    return std::string(change) + " " + fstest::Hex(path) + " " + (from.empty() ? "-" : fstest::Hex(from)) + " " + what;
}

// Every kind of change, each made to a fresh tree between two snapshots: each is
// reported once, with its kind, by both snapshot forms (a quick one has no hashes to
// see content by, and matches a move by name, size and time). The folders' own times
// are set back after each change (but the one that touches a folder), so that only
// what the case changes differs.
TEST_F(Snapshots, EveryChangeIsReportedOnceWithItsKind) {
    std::string deep = "deep";
    for (int i = 0; i < 5; ++i) deep = Join(deep, std::string(200, char('p' + i)));
    const std::string awkward = "we\"ird\\\r\nname";
    const auto t0 = stdfs::file_time_type(std::chrono::hours(24 * 365 * 30));
    auto modifyKeepingTime = [](const std::string& path, const std::string& bytes) {
        const auto time = stdfs::last_write_time(path);
        WriteFile(path, bytes);
        stdfs::last_write_time(path, time);
    };
    auto touch = [](const std::string& path) {
        stdfs::last_write_time(path, stdfs::last_write_time(path) + std::chrono::seconds(7));
    };
    struct Case {
        const char* why;
        std::function<void(const std::string& data)> change;
        std::vector<std::string> full, quick;  // quick: the same as full when empty
        bool foldersTimesSetBack = true;  // false: the case sets a folder's time itself
    } cases[] = {
        {"add", [](const std::string& d) { WriteFile(Join(d, "sub/new.txt"), "new"); },
         {Diff("added", "data/sub/new.txt")}, {}},
        {"remove", [](const std::string& d) { stdfs::remove(Join(d, "b.txt")); },
         {Diff("removed", "data/b.txt")}, {}},
        // Every empty file has the same hash: that makes no move of one to another.
        {"an empty file removed, another added",
         [](const std::string& d) {
             stdfs::remove(Join(d, "zero"));
             WriteFile(Join(d, "sub/nothing"), "");
         },
         {Diff("removed", "data/zero"), Diff("added", "data/sub/nothing")}, {}},
        {"modify in place, same size and time",
         [&](const std::string& d) { modifyKeepingTime(Join(d, "a.txt"), std::string(100, 'A')); },
         {Diff("changed", "data/a.txt", "", "sha256")}, {"(nothing)"}},
        {"modify, same size",
         [&](const std::string& d) {
             modifyKeepingTime(Join(d, "a.txt"), std::string(100, 'A'));
             touch(Join(d, "a.txt"));
         },
         {Diff("changed", "data/a.txt", "", "modified,sha256")}, {Diff("changed", "data/a.txt", "", "modified")}},
        {"grow", [](const std::string& d) { WriteFile(Join(d, "b.txt"), "longer than before"); },
         {Diff("changed", "data/b.txt", "", "size,modified,sha256")}, {Diff("changed", "data/b.txt", "", "size,modified")}},
        {"touch a file and a folder",
         [&](const std::string& d) {
             touch(Join(d, "b.txt"));
             touch(Join(d, "sub"));
         },
         {Diff("changed", "data/b.txt", "", "modified"), Diff("changed", "data/sub/", "", "modified")}, {}, false},
        {"rename", [](const std::string& d) { stdfs::rename(Join(d, "a.txt"), Join(d, "renamed.txt")); },
         {Diff("moved", "data/renamed.txt", "data/a.txt")},
         {Diff("removed", "data/a.txt"), Diff("added", "data/renamed.txt")}},
        {"move between folders", [](const std::string& d) { stdfs::rename(Join(d, "a.txt"), Join(d, "sub/a.txt")); },
         {Diff("moved", "data/sub/a.txt", "data/a.txt")}, {}},
        {"a file and a folder swap names",
         [](const std::string& d) {
             stdfs::rename(Join(d, "a.txt"), Join(d, "swap"));
             stdfs::rename(Join(d, "sub"), Join(d, "a.txt"));
             stdfs::rename(Join(d, "swap"), Join(d, "sub"));
         },
         {Diff("moved", "data/sub", "data/a.txt"), Diff("removed", "data/sub/"), Diff("added", "data/a.txt/"),
          Diff("moved", "data/a.txt/inner.txt", "data/sub/inner.txt"),
          Diff("moved", "data/a.txt/keep.txt", "data/sub/keep.txt")},
         {Diff("removed", "data/a.txt"), Diff("added", "data/sub"), Diff("removed", "data/sub/"),
          Diff("added", "data/a.txt/"), Diff("moved", "data/a.txt/inner.txt", "data/sub/inner.txt"),
          Diff("moved", "data/a.txt/keep.txt", "data/sub/keep.txt")}},
        {"names with CR, LF, quotes and backslashes",
         [&](const std::string& d) {
             WriteFile(Join(d, "odd/" + awkward), "changed and longer");
             stdfs::rename(Join(d, "odd/tab\tand \"quote\""), Join(d, "sub/tab\tand \"quote\""));
         },
         {Diff("changed", "data/odd/" + awkward, "", "size,modified,sha256"),
          Diff("moved", "data/sub/tab\tand \"quote\"", "data/odd/tab\tand \"quote\"")},
         {Diff("changed", "data/odd/" + awkward, "", "size,modified"),
          Diff("moved", "data/sub/tab\tand \"quote\"", "data/odd/tab\tand \"quote\"")}},
        {"paths past 1000 characters",
         [&](const std::string& d) {
             WriteFile(Join(d, Join(deep, "far.txt")), "far, and changed");
             stdfs::rename(Join(d, "b.txt"), Join(d, Join(deep, "b.txt")));
         },
         {Diff("changed", "data/" + deep + "/far.txt", "", "size,modified,sha256"),
          Diff("moved", "data/" + deep + "/b.txt", "data/b.txt")},
         {Diff("changed", "data/" + deep + "/far.txt", "", "size,modified"),
          Diff("moved", "data/" + deep + "/b.txt", "data/b.txt")}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string folder = root_ / ("case" + std::to_string(++number));
        const std::string data = Join(folder, "data");
        for (const std::string& f : {std::string("sub"), std::string("odd"), std::string("empty"), deep})
            fstest::MakeDir(Join(data, f));
        const std::pair<std::string, std::string> files[] = {
            {"a.txt", std::string(100, 'a')}, {"b.txt", "bee"}, {"sub/inner.txt", "inner"},
            {"sub/keep.txt", "keep"}, {"odd/" + awkward, "awkward"}, {"odd/tab\tand \"quote\"", "quoted"},
            {Join(deep, "far.txt"), "far"}, {"zero", ""}};
        for (const auto& [name, bytes] : files) WriteFile(Join(data, name), bytes);
        // Every folder's time fixed, before and after the change.
        auto fixFolderTimes = [&] {
            stdfs::last_write_time(data, t0);
            for (const auto& e : stdfs::recursive_directory_iterator(data))
                if (e.is_directory()) stdfs::last_write_time(e.path(), t0);
        };
        fixFolderTimes();
        for (const char* scheme : {"Snapshot", "SnapshotQuick"}) {
            const std::string before = Join(folder, std::string(scheme) + ".before");
            ASSERT_EQ(Scribedrop(data + "/", "/S=" + std::string(scheme) + " /O=" + Quoted(before)), 0) << Errors();
        }
        c.change(data);
        if (c.foldersTimesSetBack) fixFolderTimes();
        for (const char* scheme : {"Snapshot", "SnapshotQuick"}) {
            SCOPED_TRACE(scheme);
            const bool quick = std::string(scheme) == "SnapshotQuick";
            std::vector<std::string> expected = quick && !c.quick.empty() ? c.quick : c.full;
            if (expected == std::vector<std::string>{"(nothing)"}) expected.clear();
            std::sort(expected.begin(), expected.end());
            const std::string before = Join(folder, std::string(scheme) + ".before");
            const std::string after = Join(folder, std::string(scheme) + ".after");
            ASSERT_EQ(Scribedrop(data + "/", "/S=" + std::string(scheme) + " /O=" + Quoted(after)), 0) << Errors();
            // Two snapshots with each other, and the one before with the tree as it is.
            for (const std::string& compare : {"/C=" + Quoted(before) + " /C=" + Quoted(after), "/C=" + Quoted(before)}) {
                SCOPED_TRACE(compare);
                const std::string changes = Join(folder, "changes.jsonl");
                WriteFile(changes, "an earlier comparison's");
                EXPECT_EQ(Scribedrop(data + "/", compare + " /O=" + Quoted(changes)),
                          expected.empty() ? 0 : scribedrop::kExitDifferences)
                    << Errors();
                EXPECT_EQ(Errors(), "");
                EXPECT_EQ(ChangesRead(changes), expected) << fstest::ReadFile(changes);
            }
        }
    }
}

// Each change set made to a copy of one tree: the comparison of the two trees'
// snapshots (and of the old snapshot with the new tree) classifies every entry as
// `rsync -rtn --delete --itemize-changes --checksum` does, and reports a move where
// rsync has a deletion and a new entry of the same content (-t and --delete let rsync
// see times and deletions). Both trees' times are set alike before the change, so the
// folders a change touches differ to both. A file that cannot be read is checked
// without root's powers, by both programs.
TEST_F(Snapshots, ClassifiesAsRsyncDoesWithMovesOnTop) {
    if (Shell("command -v rsync >/dev/null") != 0) GTEST_SKIP() << "no rsync to compare with";
    std::string wrapper;
    if (!WithoutRootPowers(wrapper)) GTEST_SKIP() << "root without setpriv";
    WriteFile(root_ / "rsync.py", kRsyncAgreement);
    std::string deep = "deep";
    for (int i = 0; i < 5; ++i) deep = Join(deep, std::string(200, char('p' + i)));
    const std::string awkward = "we\"ird\\\r\nname", notUtf8 = "not \xFF utf-8", rsyncLike = "back\\#134slash";
    const auto t0 = stdfs::file_time_type(std::chrono::hours(24 * 365 * 30));
    auto modifyKeepingTime = [](const std::string& path, const std::string& bytes) {
        const auto time = stdfs::last_write_time(path);
        WriteFile(path, bytes);
        stdfs::last_write_time(path, time);
    };
    auto later = [](const std::string& path, std::chrono::nanoseconds by) {
        stdfs::last_write_time(path, stdfs::last_write_time(path) + by);
    };
    struct Case {
        const char* why;
        std::function<void(const std::string& data)> change;
        int moves;
        std::vector<std::string> unreadable = {};  // relative to the listed folder
        std::vector<std::string> beyondRsync = {};  // "<change> <path in hex> <what>"
    } cases[] = {
        {"add a file and a folder",
         [](const std::string& d) {
             WriteFile(Join(d, "sub/new.txt"), "new");
             fstest::MakeDir(Join(d, "fresh"));
             WriteFile(Join(d, "fresh/one more.txt"), "one more");
         },
         0},
        {"remove a file and a folder",
         [](const std::string& d) {
             stdfs::remove(Join(d, "b.txt"));
             stdfs::remove_all(Join(d, "folder"));
         },
         0},
        {"an empty file removed, another added",
         [](const std::string& d) {
             stdfs::remove(Join(d, "zero"));
             WriteFile(Join(d, "sub/nothing"), "");
         },
         0},
        {"modify in place, same size and time",
         [&](const std::string& d) { modifyKeepingTime(Join(d, "a.txt"), std::string(100, 'A')); }, 0},
        {"modify in place, same size, a new time",
         [&](const std::string& d) {
             modifyKeepingTime(Join(d, "a.txt"), std::string(100, 'A'));
             later(Join(d, "a.txt"), std::chrono::seconds(7));
         },
         0},
        {"grow", [](const std::string& d) { WriteFile(Join(d, "b.txt"), "longer than before"); }, 0},
        {"touch a file and a folder",
         [&](const std::string& d) {
             later(Join(d, "b.txt"), std::chrono::seconds(7));
             later(Join(d, "sub"), std::chrono::seconds(7));
         },
         0},
        // rsync compares whole seconds: a snapshot keeps the file system's fraction.
        {"touch by less than a second",
         [&](const std::string& d) { later(Join(d, "b.txt"), std::chrono::milliseconds(500)); }, 0, {},
         {"changed " + fstest::Hex("data/b.txt") + " modified"}},
        {"rename", [](const std::string& d) { stdfs::rename(Join(d, "a.txt"), Join(d, "renamed.txt")); }, 1},
        {"move between folders", [](const std::string& d) { stdfs::rename(Join(d, "a.txt"), Join(d, "sub/a.txt")); },
         1},
        {"rename a folder", [](const std::string& d) { stdfs::rename(Join(d, "folder"), Join(d, "renamed folder")); },
         2},
        {"a file and a folder swap names",
         [](const std::string& d) {
             stdfs::rename(Join(d, "a.txt"), Join(d, "swap"));
             stdfs::rename(Join(d, "sub"), Join(d, "a.txt"));
             stdfs::rename(Join(d, "swap"), Join(d, "sub"));
         },
         3},
        {"names with CR, LF, quotes, backslashes and bytes that are not UTF-8",
         [&](const std::string& d) {
             WriteFile(Join(d, "odd/" + awkward), "changed and longer");
             modifyKeepingTime(Join(d, "odd/" + rsyncLike), "BACK");
             stdfs::rename(Join(d, "odd/" + notUtf8), Join(d, "sub/" + notUtf8));
             stdfs::rename(Join(d, "odd/tab\tand \"quote\""), Join(d, "tab\tand \"quote\""));
             WriteFile(Join(d, "sub/new\r\nline \"x\"\\"), "new");
         },
         2},
        // Written alike, with U+FFFD: each is still one entry.
        {"names that differ only in bytes that are not UTF-8",
         [&](const std::string& d) {
             modifyKeepingTime(Join(d, "odd/pair \xFE"), "PAIR 1");
             fstest::MakeDir(Join(d, "twins"));
             WriteFile(Join(d, "twins/x\xFE"), "one twin");
             WriteFile(Join(d, "twins/x\xFF"), "the other twin");
         },
         0},
        {"paths past 1000 characters",
         [&](const std::string& d) {
             WriteFile(Join(d, Join(deep, "far.txt")), "far, and changed");
             stdfs::rename(Join(d, "b.txt"), Join(d, Join(deep, "b.txt")));
             WriteFile(Join(d, Join(deep, "new.txt")), "new");
         },
         1},
        {"files that cannot be read",
         [](const std::string& d) { WriteFile(Join(d, "locked grown.txt"), "locked, and grown"); }, 0,
         {"locked.txt", "locked grown.txt"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string folder = root_ / ("case" + std::to_string(++number));
        const std::string old = Join(folder, "old/data"), now = Join(folder, "new/data");
        for (const std::string& data : {old, now}) {
            for (const std::string& f : {std::string("sub"), std::string("odd"), std::string("folder"),
                                         std::string("empty"), deep})
                fstest::MakeDir(Join(data, f));
            const std::pair<std::string, std::string> files[] = {
                {"a.txt", std::string(100, 'a')}, {"b.txt", "bee"}, {"sub/inner.txt", "inner"},
                {"sub/keep.txt", "keep"}, {"folder/one.txt", "one"}, {"folder/two.txt", "two"},
                {"odd/" + awkward, "awkward"}, {"odd/" + notUtf8, "not utf-8"}, {"odd/" + rsyncLike, "back"},
                {"odd/tab\tand \"quote\"", "quoted"}, {Join(deep, "far.txt"), "far"}, {"zero", ""},
                {"odd/pair \xFE", "pair 1"}, {"odd/pair \xFF", "pair 2"}, {"locked.txt", "locked"},
                {"locked grown.txt", "locked"}};
            for (const auto& [name, bytes] : files) WriteFile(Join(data, name), bytes);
            stdfs::last_write_time(data, t0);
            for (const auto& e : stdfs::recursive_directory_iterator(data)) stdfs::last_write_time(e.path(), t0);
        }
        ASSERT_GT(Join(now, Join(deep, "far.txt")).size() - root_.path().size(), 1000u);
        c.change(now);
        std::vector<std::unique_ptr<fstest::Unreadable>> locked;
        std::string unreadable;
        for (const std::string& name : c.unreadable) {
            locked.push_back(std::make_unique<fstest::Unreadable>(Join(now, name)));
            ASSERT_TRUE(locked.back()->ok());
            unreadable += fstest::Hex(name) + "\n";
        }
        WriteFile(Join(folder, "unreadable.txt"), unreadable);
        std::string beyond;
        for (const std::string& line : c.beyondRsync) beyond += line + "\n";
        WriteFile(Join(folder, "beyond.txt"), beyond);
        const std::string rsync = Join(folder, "rsync.txt");
        ASSERT_EQ(Shell("LC_ALL=C " + wrapper + "rsync -rtn --delete --itemize-changes --checksum " +
                        Quoted(now + "/") + " " + Quoted(old + "/") + " >" + Quoted(rsync) + " 2>" +
                        Quoted(Join(folder, "rsync-err.txt"))),
                  0)
            << fstest::ReadFile(Join(folder, "rsync-err.txt"));

        const std::string before = Join(folder, "old.snapshot"), after = Join(folder, "new.snapshot");
        ASSERT_EQ(Scribedrop(old + "/", "/S=Snapshot /O=" + Quoted(before), wrapper), 0) << Errors();
        ASSERT_EQ(Scribedrop(now + "/", "/S=Snapshot /O=" + Quoted(after), wrapper), 0) << Errors();
        // Two snapshots with each other, and the old one with the new tree as it is.
        for (const std::string& compare : {"/C=" + Quoted(before) + " /C=" + Quoted(after), "/C=" + Quoted(before)}) {
            SCOPED_TRACE(compare);
            const std::string changes = Join(folder, "changes.jsonl");
            EXPECT_EQ(Scribedrop(now + "/", compare + " /O=" + Quoted(changes), wrapper), scribedrop::kExitDifferences)
                << Errors();
            EXPECT_EQ(Errors(), "");
            EXPECT_EQ(Shell("python3 " + Quoted(root_ / "rsync.py") + " " + Quoted(rsync) + " " + Quoted(changes) +
                            " " + Quoted(old) + " " + Quoted(now) + " data " + Quoted(Join(folder, "unreadable.txt")) +
                            " " + Quoted(Join(folder, "beyond.txt")) + " >" + Quoted(Join(folder, "check.txt")) +
                            " 2>&1"),
                      0);
            EXPECT_EQ(fstest::ReadFile(Join(folder, "check.txt")), "moves " + std::to_string(c.moves) + "\n")
                << "rsync:\n" << fstest::ReadFile(rsync) << "ours:\n" << fstest::ReadFile(changes);
        }
    }
}

// What stops a comparison, each with its own exit code, a line on standard error
// and the output as it was: a file that is no snapshot (named with its line), a
// missing one, three of them, a scheme file without the ready scheme, a scheme whose
// listing is no snapshot, and one the plug-in cannot render.
TEST_F(Snapshots, AComparisonThatCannotBeMadeSaysWhyAndWritesNothing) {
    const std::string data = root_ / "data";
    fstest::MakeDir(data);
    WriteFile(Join(data, "a.txt"), "a");
    const std::string good = root_ / "good.snapshot";
    ASSERT_EQ(Scribedrop(data + "/", "/S=Snapshot /O=" + Quoted(good)), 0) << Errors();
    const std::string bad = root_ / "bad.snapshot";
    WriteFile(bad, fstest::ReadFile(good) + "data/b.txt\n");
    const std::string badText = fstest::ReadFile(bad);
    const std::string lines = std::to_string(std::count(badText.begin(), badText.end(), '\n'));
    const std::string schemes = Join(app_, "Scheme.ini");
    struct Case {
        const char* why;
        std::string arguments;
        std::string schemeFile;  // empty: the ready schemes
        int code;
        std::string error;  // the start of the line on standard error
    } cases[] = {
        {"a line that is no snapshot's", "/C=" + Quoted(bad), "", scribedrop::kExitBadSnapshot,
         "scribedrop: " + bad + ", line " + lines + ": no JSON object"},
        {"the same between two files", "/C=" + Quoted(good) + " /C=" + Quoted(bad), "", scribedrop::kExitBadSnapshot,
         "scribedrop: " + bad + ", line " + lines + ": no JSON object"},
        // Lines alike in both files are passed over by their bytes, but not one that is
        // no object.
        {"the same line in both files", "/C=" + Quoted(bad) + " /C=" + Quoted(bad), "", scribedrop::kExitBadSnapshot,
         "scribedrop: " + bad + ", line " + lines + ": no JSON object"},
        {"no such file", "/C=" + Quoted(root_ / "none"), "", scribedrop::kExitBadSnapshot,
         "scribedrop: cannot open the snapshot " + (root_ / "none")},
        {"three", "/C=" + Quoted(good) + " /C=" + Quoted(good) + " /C=" + Quoted(good), "",
         scribedrop::kExitBadSnapshot, "scribedrop: /C= names a snapshot to compare the selection with, or two"},
        {"a scheme file from before the snapshots", "/C=" + Quoted(good), "[Paths]\nUse=c\nName=\"%N\"\n",
         scribedrop::kExitUnknownScheme, "scribedrop: no scheme \"Snapshot\" in the scheme file"},
        {"a scheme Snapshot that writes no snapshot", "/C=" + Quoted(good),
         fs::ReplaceAll(fs::kStarterSchemes, "[Snapshot]", "[Snapshot]\nUse=c\nName=\"%N\"\n[Ready]"),
         scribedrop::kExitBadSnapshot, "scribedrop: the listing of the selection, line 1: no JSON object"},
        // /S= names the scheme the differences are written with.
        {"a differences' scheme that cannot be rendered", "/C=" + Quoted(good) + " /S=Headed",
         std::string(fs::kStarterSchemes) + "\n[Headed]\nUse=\"ack\"\nHeaderFile=\"missing.html\"\nName=\"%N\"\n",
         scribedrop::kExitSchemeFile, "scribedrop: scheme \"Headed\": "},
        {"a differences' scheme of no known name", "/C=" + Quoted(good) + " /C=" + Quoted(good) + " /S=Nothing", "",
         scribedrop::kExitUnknownScheme, "scribedrop: no scheme \"Nothing\" in the scheme file"},
        {"a scheme file from before the differences' schemes", "/C=" + Quoted(good) + " /C=" + Quoted(good),
         fs::ReplaceAll(fs::kStarterSchemes, "[Changes]", "[Other]"), scribedrop::kExitUnknownScheme,
         "scribedrop: no scheme \"Changes\" in the scheme file"},
        {"a snapshot scheme named for the differences", "/C=" + Quoted(good) + " /S=SnapshotQuick", "",
         scribedrop::kExitSwitchesClash, "scribedrop: with /C=, /S= names the scheme the differences are written with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(schemes, c.schemeFile.empty() ? std::string(fs::kStarterSchemes) : c.schemeFile);
        const std::string out = root_ / "changes.jsonl";
        WriteFile(out, "as it was");
        EXPECT_EQ(Scribedrop(data + "/", c.arguments + " /O=" + Quoted(out)), c.code) << Errors();
        EXPECT_EQ(Errors().rfind(c.error, 0), 0u) << Errors();
        EXPECT_EQ(fstest::ReadFile(out), "as it was");
    }

    // A snapshot kept inside the tree it lists is not part of it, as a listing's own
    // output file is not: compared with the tree, nothing differs (once the folder's
    // time, which the new file changed, is set back).
    WriteFile(schemes, fs::kStarterSchemes);
    const std::string inside = Join(data, "tree.snapshot");
    const auto folderTime = stdfs::last_write_time(data);
    ASSERT_EQ(Scribedrop(data + "/", "/S=SnapshotQuick /O=" + Quoted(inside)), 0) << Errors();
    stdfs::last_write_time(data, folderTime);
    EXPECT_EQ(Scribedrop(data + "/", "/C=" + Quoted(inside) + " /O=-"), 0) << Errors();
    EXPECT_EQ(Errors(), "");
}

// A snapshot made again with /U= is, byte for byte, the one the scheme Snapshot
// writes of the tree as it is now, over a tree of awkward names, a path past 1000
// characters and links; and it reads only the files whose size or time changed (or
// whose path, type or existence did), never an unchanged one. A name that is not
// UTF-8 is written with U+FFFD, which two files may share: it is always read. A
// previous snapshot without hashes lends none: every file is read.
TEST_F(Snapshots, UpdateWritesTheSnapshotByteForByteAndReadsOnlyWhatChanged) {
    const std::string wrapper = CountingFileprops();
    const std::string data = root_ / "data";
    std::string deep = "deep";
    for (int i = 0; i < 5; ++i) deep = Join(deep, std::string(200, char('p' + i)));
    const std::string awkward = "we\"ird\\\r\nname";
    const std::string notUtf8 = "not \xFF utf-8";
    for (const std::string& folder : {std::string("sub"), std::string("swap-later"), deep})
        fstest::MakeDir(Join(data, folder));
    const std::string unchanged[] = {"same.txt", "sub/" + awkward, Join(deep, "same far.txt"), "zero", "sub/tab\tname"};
    for (const std::string& name : unchanged) WriteFile(Join(data, name), name == "zero" ? "" : "same " + name);
    const std::pair<std::string, std::string> changing[] = {
        {"grown.txt", "grows"},           {"touched.txt", "touched"},   {"rewritten.txt", "rewrite"},
        {"gone.txt", "gone"},             {"renamed.txt", "renamed"},   {Join(deep, "far.txt"), "far"},
        {"swap", "a file, then a folder"}, {notUtf8, "not utf-8"}};
    for (const auto& [name, bytes] : changing) WriteFile(Join(data, name), bytes);
    ASSERT_EQ(symlink("same.txt", Join(data, "link to same").c_str()), 0);
    ASSERT_EQ(symlink("grown.txt", Join(data, "link to grown").c_str()), 0);
    ASSERT_EQ(symlink("sub", Join(data, "link to sub").c_str()), 0);
    ASSERT_GT(Join(data, Join(deep, "far.txt")).size() - root_.path().size(), 1000u);

    const std::string before = root_ / "before.snapshot", quickBefore = root_ / "before.qsnapshot";
    ASSERT_EQ(Scribedrop(data + "/", "/S=Snapshot /O=" + Quoted(before)), 0) << Errors();
    ASSERT_EQ(Scribedrop(data + "/", "/S=SnapshotQuick /O=" + Quoted(quickBefore)), 0) << Errors();
    auto later = [](const std::string& path) {
        stdfs::last_write_time(path, stdfs::last_write_time(path) + std::chrono::seconds(7));
    };
    WriteFile(Join(data, "grown.txt"), "grows longer");
    later(Join(data, "touched.txt"));
    WriteFile(Join(data, "rewritten.txt"), "REWRITE");
    later(Join(data, "rewritten.txt"));
    stdfs::remove(Join(data, "gone.txt"));
    stdfs::rename(Join(data, "renamed.txt"), Join(data, "sub/moved.txt"));
    WriteFile(Join(data, Join(deep, "far.txt")), "far, and changed");
    stdfs::remove(Join(data, "swap"));
    fstest::MakeDir(Join(data, "swap"));
    WriteFile(Join(data, "swap/inner.txt"), "inner");
    WriteFile(Join(data, "sub/added.txt"), "added");
    Opens();

    const std::string after = root_ / "after.snapshot", updated = root_ / "updated.snapshot";
    ASSERT_EQ(Scribedrop(data + "/", "/S=Snapshot /O=" + Quoted(after)), 0) << Errors();
    struct Case {
        const char* why;
        std::string previous;
        std::vector<std::string> read;  // relative to data, sorted by the caller
    } cases[] = {
        {"a snapshot with hashes", before,
         {"grown.txt", "link to grown", "rewritten.txt", "touched.txt", Join(deep, "far.txt"), "sub/moved.txt",
          "swap/inner.txt", "sub/added.txt", notUtf8, "link to sub/added.txt", "link to sub/moved.txt"}},
        {"a quick snapshot", quickBefore, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.read.empty()) {
            // Every file the walk lists, through the links as it goes.
            for (const auto& e :
                 stdfs::recursive_directory_iterator(data, stdfs::directory_options::follow_directory_symlink))
                if (e.is_regular_file()) c.read.push_back(e.path().lexically_relative(data).string());
        }
        std::vector<std::string> expected;
        for (const std::string& name : c.read) expected.push_back("hash " + Join(data, name));
        std::sort(expected.begin(), expected.end());
        Opens();
        ASSERT_EQ(Scribedrop(data + "/", "/U=" + Quoted(c.previous) + " /O=" + Quoted(updated), wrapper), 0)
            << Errors();
        EXPECT_EQ(Errors(), "");
        EXPECT_EQ(Opens(), expected);
        EXPECT_EQ(fstest::ReadFile(updated), fstest::ReadFile(after));
    }
}

// What the quick check cannot see: a file changed in place whose size and time are
// set back keeps its old hash in a snapshot made again (it is not read), and a
// verification against that snapshot finds the change.
TEST_F(Snapshots, UpdateKeepsTheHashOfAFileWhoseSizeAndTimeWereSetBackAndVerifyFindsIt) {
    const std::string wrapper = CountingFileprops();
    const std::string data = root_ / "data";
    fstest::MakeDir(data);
    WriteFile(Join(data, "a.txt"), std::string(100, 'a'));
    WriteFile(Join(data, "b.txt"), "bee");
    const std::string before = root_ / "before.snapshot", updated = root_ / "updated.snapshot";
    ASSERT_EQ(Scribedrop(data + "/", "/S=Snapshot /O=" + Quoted(before)), 0) << Errors();
    const auto time = stdfs::last_write_time(Join(data, "a.txt"));
    WriteFile(Join(data, "a.txt"), std::string(100, 'A'));
    stdfs::last_write_time(Join(data, "a.txt"), time);
    Opens();
    ASSERT_EQ(Scribedrop(data + "/", "/U=" + Quoted(before) + " /O=" + Quoted(updated), wrapper), 0) << Errors();
    EXPECT_EQ(Opens(), std::vector<std::string>{});
    EXPECT_EQ(fstest::ReadFile(updated), fstest::ReadFile(before));
    const std::string changes = root_ / "changes.jsonl";
    EXPECT_EQ(Scribedrop(data + "/", "/C=" + Quoted(updated) + " /V /O=" + Quoted(changes)),
              scribedrop::kExitDifferences)
        << Errors();
    EXPECT_EQ(ChangesRead(changes), std::vector<std::string>{Diff("changed", "data/a.txt", "", "sha256")});
}

// A verification (/C=<snapshot> /V) reads every file again: it reports a content
// changed under the same size and time, and names each file it cannot read now
// instead of passing it for want of a hash (which a plain comparison does); a
// file that cannot be read does not stop it. Nothing changed: exit code 0, nothing
// written.
TEST_F(Snapshots, VerifyNamesChangedContentAndFilesThatCannotBeRead) {
    std::string wrapper;
    if (!WithoutRootPowers(wrapper)) GTEST_SKIP() << "root without setpriv";
    const std::string data = root_ / "data";
    const auto t0 = stdfs::file_time_type(std::chrono::hours(24 * 365 * 30));
    fstest::MakeDir(data);
    for (const char* name : {"kept.txt", "silent.txt", "locked.bin", "grown.txt", "z after.txt"})
        WriteFile(Join(data, name), std::string("bytes of ") + name);
    stdfs::last_write_time(data, t0);
    const std::string snapshot = root_ / "tree.snapshot", changes = root_ / "changes.jsonl";
    ASSERT_EQ(Scribedrop(data + "/", "/S=Snapshot /O=" + Quoted(snapshot)), 0) << Errors();
    for (const char* args : {" /V", ""}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Scribedrop(data + "/", "/C=" + Quoted(snapshot) + args + " /O=" + Quoted(changes), wrapper), 0)
            << Errors();
        EXPECT_EQ(fstest::ReadFile(changes), "");
    }

    const auto time = stdfs::last_write_time(Join(data, "silent.txt"));
    WriteFile(Join(data, "silent.txt"), "BYTES OF silent.txt");
    stdfs::last_write_time(Join(data, "silent.txt"), time);
    WriteFile(Join(data, "grown.txt"), "bytes of grown.txt, and more");
    WriteFile(Join(data, "new.txt"), "new");
    stdfs::last_write_time(data, t0);
    const std::vector<std::string> both = {Diff("added", "data/new.txt"),
                                           Diff("changed", "data/grown.txt", "", "size,modified,sha256"),
                                           Diff("changed", "data/silent.txt", "", "sha256")};
    std::vector<std::string> verified = both;
    verified.push_back(Diff("unreadable", "data/locked.bin"));
    std::sort(verified.begin(), verified.end());
    struct Case {
        const char* args;
        std::vector<std::string> expected;
    } cases[] = {{" /V", verified}, {" /v", verified}, {"", both}};
    fstest::Unreadable locked(Join(data, "locked.bin"));
    ASSERT_TRUE(locked.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Scribedrop(data + "/", "/C=" + Quoted(snapshot) + c.args + " /O=" + Quoted(changes), wrapper),
                  scribedrop::kExitDifferences)
            << Errors();
        EXPECT_EQ(Errors(), "");
        EXPECT_EQ(ChangesRead(changes), c.expected) << fstest::ReadFile(changes);
    }
}

// What stops a snapshot made again or a verification, each with its exit code, a
// line on standard error and the output as it was.
TEST_F(Snapshots, AnUpdateOrVerificationThatCannotBeMadeSaysWhyAndWritesNothing) {
    const std::string data = root_ / "data";
    fstest::MakeDir(data);
    WriteFile(Join(data, "a.txt"), "a");
    const std::string good = root_ / "good.snapshot", quick = root_ / "good.qsnapshot";
    ASSERT_EQ(Scribedrop(data + "/", "/S=Snapshot /O=" + Quoted(good)), 0) << Errors();
    ASSERT_EQ(Scribedrop(data + "/", "/S=SnapshotQuick /O=" + Quoted(quick)), 0) << Errors();
    const std::string bad = root_ / "bad.snapshot";
    WriteFile(bad, "not a snapshot\n");
    const std::string schemes = Join(app_, "Scheme.ini");
    struct Case {
        const char* why;
        std::string arguments;
        std::string schemeFile;  // empty: the ready schemes
        int code;
        std::string error;  // the start of the line on standard error
    } cases[] = {
        {"no previous snapshot", "/U=" + Quoted(root_ / "none"), "", scribedrop::kExitBadSnapshot,
         "scribedrop: cannot open the snapshot " + (root_ / "none")},
        {"a previous file that is no snapshot", "/U=" + Quoted(bad), "", scribedrop::kExitBadSnapshot,
         "scribedrop: " + bad + ", line 1: no JSON object"},
        {"a scheme named besides", "/U=" + Quoted(good) + " /S=Snapshot", "", scribedrop::kExitSwitchesClash,
         "scribedrop: /U= makes a snapshot of the scheme Snapshot: leave out /S="},
        {"a comparison besides", "/U=" + Quoted(good) + " /C=" + Quoted(good), "", scribedrop::kExitSwitchesClash,
         "scribedrop: /U= makes a snapshot of the scheme Snapshot: leave out /C="},
        {"a scheme file without the quick scheme", "/U=" + Quoted(good), "[Paths]\nUse=c\nName=\"%N\"\n",
         scribedrop::kExitUnknownScheme, "scribedrop: no scheme \"SnapshotQuick\" in the scheme file"},
        {"a quick scheme that is no snapshot's", "/U=" + Quoted(good),
         fs::ReplaceAll(fs::kStarterSchemes, "[SnapshotQuick]", "[Renamed]") + "\n[SnapshotQuick]\nUse=c\nName=\"%N\"\n",
         scribedrop::kExitBadSnapshot,
         "scribedrop: the listing of the selection with the scheme SnapshotQuick, line 1: no JSON object"},
        {"/V without a snapshot", "/V", "", scribedrop::kExitSwitchesClash,
         "scribedrop: /V verifies the selection as it is now against one snapshot"},
        {"/V with two snapshots", "/V /C=" + Quoted(good) + " /C=" + Quoted(good), "", scribedrop::kExitSwitchesClash,
         "scribedrop: /V verifies the selection as it is now against one snapshot"},
        {"/V with a snapshot without hashes", "/V /C=" + Quoted(quick), "", scribedrop::kExitBadSnapshot,
         "scribedrop: " + quick + " holds no hashes to verify the files with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(schemes, c.schemeFile.empty() ? std::string(fs::kStarterSchemes) : c.schemeFile);
        const std::string out = root_ / "out.jsonl";
        WriteFile(out, "as it was");
        EXPECT_EQ(Scribedrop(data + "/", c.arguments + " /O=" + Quoted(out)), c.code) << Errors();
        EXPECT_EQ(Errors().rfind(c.error, 0), 0u) << Errors();
        EXPECT_EQ(fstest::ReadFile(out), "as it was");
    }
}

// A full snapshot is made as the quick listing with each file's hash added only while
// the scheme file's Snapshot is its SnapshotQuick with the hash: a scheme of either
// name edited otherwise is listed as it stands, and a new extension or comment
// changes nothing.
TEST_F(Snapshots, AnEditedSnapshotSchemeIsListedAsItStands) {
    const std::string data = root_ / "data";
    fstest::MakeDir(data);
    WriteFile(Join(data, "a\"b.txt"), "a");
    const std::string schemes = Join(app_, "Scheme.ini");
    const std::string ready = fs::kStarterSchemes;
    const std::string escaped = "{\"path\":\"a\\\"b.txt\"";
    const std::string hashLast = "\"sha256\":\"ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb\"}";
    struct Case {
        const char* why;
        std::string schemeFile;
        std::vector<std::string> present, absent;  // texts of the file's line
    } cases[] = {
        {"the ready schemes", ready, {escaped, hashLast}, {}},
        {"another extension and comment",
         fs::ReplaceAll(fs::ReplaceAll(ready, "Extension=\".snapshot\"", "Extension=\".full\""),
                        "DisplayComment=\"A snapshot to compare later", "DisplayComment=\"Mine"),
         {hashLast},
         {}},
        {"a member added to Snapshot", fs::ReplaceAll(ready, "SHA256@fileprops.wdx;}", "SHA256@fileprops.wdx;,\"x\":1}"),
         {",\"x\":1}"},
         {hashLast}},
        {"a member added to SnapshotQuick",
         fs::ReplaceAll(ready, "ModifiedUTC@fileprops.wdx;}", "ModifiedUTC@fileprops.wdx;,\"q\":1}"),
         {hashLast},
         {"\"q\""}},
        {"Snapshot without Escape=",
         fs::ReplaceAll(ready, "Extension=\".snapshot\"\nEscape=json\n", "Extension=\".snapshot\"\n"),
         {"{\"path\":\"a\"b.txt\""},
         {escaped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (&c != &cases[0]) {
            ASSERT_NE(c.schemeFile, ready) << "the edit did not apply";
        }
        WriteFile(schemes, c.schemeFile);
        const std::string out = root_ / "out.snapshot";
        ASSERT_EQ(Scribedrop(Join(data, "a\"b.txt"), "/S=Snapshot /O=" + Quoted(out)), 0) << Errors();
        const std::string line = fstest::ReadFile(out);
        for (const std::string& text : c.present) EXPECT_NE(line.find(text), std::string::npos) << text << " in " << line;
        for (const std::string& text : c.absent) EXPECT_EQ(line.find(text), std::string::npos) << text << " in " << line;
    }
}

}  // namespace

namespace {

// Reads one comparison's differences three ways and checks each against the expected
// ones (argv: expected, Changes output, CSV output): Changes with Python's json, a
// user's CSV scheme of every field of the built-in plug-in "diff" with Python's csv.
// The expected file: one difference a line, its fields in hex, tab-separated, in the
// CSV's order (change, path, from, what, type, old type, size, old size, modified,
// old modified, sha256, old sha256). Prints each problem, then "ok".
const char kDifferencesReader[] = R"py(
import csv, io, json, sys
expected_file, changes_file, csv_file = sys.argv[1:4]
expected = [[bytes.fromhex(h).decode("utf-8") for h in line.split("\t")]
            for line in open(expected_file).read().splitlines()]
want = {e[1]: e for e in expected}
problems = []
data = open(changes_file, "rb").read()
if not data.endswith(b"\n") or b"\r" in data.replace(b"\\r", b""): problems.append("Changes: lines not ended by LF")
seen = []
for raw in data.split(b"\n")[:-1]:
    o = json.loads(raw.decode("utf-8"))
    if list(o) != ["change", "path", "from", "what"]: problems.append("Changes: members %r" % list(o))
    e = want.get(o.get("path"))
    if e is None: problems.append("Changes: unexpected %r" % o); continue
    seen.append(o["path"])
    got = [o["change"], o["path"], o["from"], o["what"]]
    if got != [e[0], e[1], e[2] or None, e[3] or None]: problems.append("Changes: %r, expected %r" % (got, e[:4]))
if sorted(seen) != sorted(want): problems.append("Changes: paths %r" % seen)
text = open(csv_file, "rb").read().decode("utf-8-sig")
rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
if rows[0] != ["change", "path", "from", "what", "type", "oldtype", "size", "oldsize", "modified", "oldmodified",
               "sha256", "oldsha256"]: problems.append("CSV header %r" % rows[0])
if sorted(r[1] for r in rows[1:]) != sorted(want): problems.append("CSV paths %r" % [r[1] for r in rows[1:]])
for r in rows[1:]:
    if r != want.get(r[1]): problems.append("CSV row %r, expected %r" % (r, want.get(r[1])))
for p in problems: print(p)
print("ok")
)py";

// Opens the ChangesHTML page in headless Chromium, driven through the DevTools
// protocol on a pipe, and checks it from its own DOM (argv: page, expected as above).
const std::string kChangesPageCheck = std::string(R"py(
import json, os, pathlib, subprocess, sys, tempfile
page, expected_file = sys.argv[1:3]
expected = [[bytes.fromhex(h).decode("utf-8") for h in line.split("\t")]
            for line in open(expected_file).read().splitlines()]
kind = {e[1]: e[0] for e in expected}
def fail(text):
    print(text); sys.exit(1)
window = "1200,700"
)py") + fstest::kDevToolsPipe + R"py(try:
    session, js = open_page(page)
    rows = "[...document.querySelectorAll('#rows .r')]"
    data = js("JSON.parse(document.getElementById('entries').textContent).filter(Boolean).map(e => [e[0], e[1], e[2]])")
    if sorted(data) != sorted([e[0], e[1], e[2] or None] for e in expected): fail("entries in the page %r" % data)
    shown = js(rows + ".map(r => [r.className, r.children[0].textContent, r.children[1].textContent, r.children[2].textContent])")
    if sorted(s[2] for s in shown) != sorted(kind): fail("rows shown %r" % shown)
    for cls, badge, path, origin in shown:
        if "k-" + kind[path] not in cls.split() or kind[path] not in badge: fail("%r shown as %r, %r" % (path, cls, badge))
    if js("window.pwned") is not None: fail("a name ran as script")
    if js("document.querySelectorAll('#rows img, #rows script').length") != 0: fail("a name became markup")
    # Told apart at a glance: each kind's rows in a colour of their own.
    colours = js(rows + ".map(r => getComputedStyle(r).borderLeftColor)")
    if len(set(colours)) != len(set(kind.values())): fail("colours %r for kinds %r" % (colours, sorted(set(kind.values()))))
    if js("document.getElementById('count').textContent") != "%d differences" % len(expected): fail("count")
    def only(kinds):
        js("document.querySelectorAll('#kinds input').forEach(b => { b.checked = %s.includes(b.value); "
           "b.dispatchEvent(new Event('change')); })" % json.dumps(kinds))
        return sorted(js(rows + ".map(r => r.children[1].textContent)"))
    for k in sorted(set(kind.values())):
        got = only([k])
        if got != sorted(p for p in kind if kind[p] == k): fail("only %s: %r" % (k, got))
    only(["added", "removed", "changed", "moved", "unreadable"])
    js("const f = document.getElementById('filter'); f.value = 'IMG SRC'; f.dispatchEvent(new Event('input'))")
    narrowed = js(rows + ".map(r => r.children[1].textContent)")
    want = [p for p in kind if "img src" in p]
    if narrowed != want or not want: fail("filtered %r, expected %r" % (narrowed, want))
    if js("document.getElementById('count').textContent") != "1 of %d differences" % len(expected): fail("filtered count")
    print("ok")
finally:
    chrome.kill(); chrome.wait()
)py";

}  // namespace

// The differences of two snapshot files rendered through a scheme: Changes (the
// default), a user's CSV scheme of every field of the built-in plug-in "diff", and
// the ChangesHTML page; each difference of each kind once, with both sides' values,
// names with quotes, commas, CR LF and markup escaped by each format, read back by
// Python's json and csv and by Chromium. No file of the snapshots is read.
TEST_F(Snapshots, DifferencesAreRenderedThroughTheSchemeNamed) {
    const std::string h1(64, '1'), h2(64, '2'), h3(64, '3');
    struct Side {
        std::string path, type, size, modified, sha256;
    };
    // One difference: the entry before and after (an empty path: none on that side),
    // and the fields expected, in the CSV's order.
    struct Case {
        Side before, after;
        std::vector<std::string> fields;
    } cases[] = {
        {{"d/changed.txt", "file", "3", "2024-01-01T00:00:00Z", h1},
         {"d/changed.txt", "file", "4", "2024-01-02T00:00:00.25Z", h2},
         {"changed", "d/changed.txt", "", "size,modified,sha256", "file", "file", "4", "3", "2024-01-02T00:00:00.25Z",
          "2024-01-01T00:00:00Z", h2, h1}},
        {{"d/gone, \"quoted\"\r\nname", "file", "5", "2024-01-01T00:00:01Z", ""},
         {},
         {"removed", "d/gone, \"quoted\"\r\nname", "", "", "", "file", "", "5", "", "2024-01-01T00:00:01Z", "", ""}},
        {{},
         {"d/new <img src=x onerror=\"window.pwned=1\">.txt", "file", "0", "2024-01-03T00:00:00Z", ""},
         {"added", "d/new <img src=x onerror=\"window.pwned=1\">.txt", "", "", "file", "", "0", "", "2024-01-03T00:00:00Z",
          "", "", ""}},
        {{"d/old.txt", "file", "7", "2024-01-01T00:00:02Z", h3},
         {"d/sub/moved.txt", "file", "7", "2024-01-01T00:00:02Z", h3},
         {"moved", "d/sub/moved.txt", "d/old.txt", "", "file", "file", "7", "7", "2024-01-01T00:00:02Z",
          "2024-01-01T00:00:02Z", h3, h3}},
        {{"d/folder/", "folder", "", "2024-01-01T00:00:00Z", ""},
         {},
         {"removed", "d/folder/", "", "", "", "folder", "", "", "", "2024-01-01T00:00:00Z", "", ""}},
    };
    auto line = [](const Side& s) {
        auto text = [](const std::string& v) {
            std::string out = "\"";
            for (const char c : v) out += c == '"' ? "\\\"" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
            return out + "\"";
        };
        return "{\"path\":" + text(s.path) + ",\"type\":" + text(s.type) + ",\"size\":" + (s.size.empty() ? "null" : s.size) +
               ",\"modified\":" + text(s.modified) + ",\"sha256\":" + (s.sha256.empty() ? "null" : text(s.sha256)) + "}\n";
    };
    // An entry both sides have alike, first, as a walk lists the folder.
    const Side same{"d/", "folder", "", "2024-01-01T00:00:00Z", ""};
    std::string before = line(same), after = line(same), expected;
    for (const Case& c : cases) {
        if (!c.before.path.empty()) before += line(c.before);
        if (!c.after.path.empty()) after += line(c.after);
        for (size_t i = 0; i < c.fields.size(); ++i) expected += (i ? "\t" : "") + fstest::Hex(c.fields[i]);
        expected += "\n";
    }
    WriteFile(root_ / "before.snapshot", before);
    WriteFile(root_ / "after.snapshot", after);
    WriteFile(root_ / "expected.txt", expected);
    WriteFile(root_ / "differences.py", kDifferencesReader);
    WriteFile(Join(app_, "Scheme.ini"),
              std::string(fs::kStarterSchemes) +
                  "\n[DiffCSV]\nUse=\"ack\"\nEscape=csv\n"
                  "Header=\"change,path,from,what,type,oldtype,size,oldsize,modified,oldmodified,sha256,oldsha256\"\n"
                  "Name=\";@Mod=Change@diff;,%N,;@Mod=From@diff;,;@Mod=What@diff;,;@Mod=Type@diff;,;@Mod=OldType@diff;,"
                  ";@Mod=Size@diff;,;@Mod=OldSize@diff;,;@Mod=Modified@diff;,;@Mod=OldModified@diff;,"
                  ";@Mod=SHA256@diff;,;@Mod=OldSHA256@diff\"\n"
                  "DirectoryText=\";@Mod=Change@diff;,%N,;@Mod=From@diff;,;@Mod=What@diff;,;@Mod=Type@diff;,"
                  ";@Mod=OldType@diff;,;@Mod=Size@diff;,;@Mod=OldSize@diff;,;@Mod=Modified@diff;,"
                  ";@Mod=OldModified@diff;,;@Mod=SHA256@diff;,;@Mod=OldSHA256@diff\"\n");
    for (size_t i = 0; i < fs::kStarterFileCount; ++i)
        WriteFile(Join(app_, fs::kStarterFiles[i].name), fs::kStarterFiles[i].text);

    const std::string compare = "/C=" + Quoted(root_ / "before.snapshot") + " /C=" + Quoted(root_ / "after.snapshot");
    struct Output {
        const char* scheme;  // empty: none named
        const char* file;
    } outputs[] = {{"", "changes.jsonl"}, {"DiffCSV", "changes.csv"}, {"ChangesHTML", "changes.html"}};
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.scheme);
        const std::string scheme = *o.scheme ? std::string(" /S=") + o.scheme : "";
        // The selection is not asked for: standard input names a folder that is not there.
        EXPECT_EQ(Scribedrop(root_ / "none/", compare + scheme + " /O=" + Quoted(root_ / o.file)),
                  scribedrop::kExitDifferences)
            << Errors();
        EXPECT_EQ(Errors(), "");
    }
    EXPECT_EQ(Shell("python3 " + Quoted(root_ / "differences.py") + " " + Quoted(root_ / "expected.txt") + " " +
                    Quoted(root_ / "changes.jsonl") + " " + Quoted(root_ / "changes.csv") + " >" +
                    Quoted(root_ / "read.txt") + " 2>&1"),
              0);
    EXPECT_EQ(fstest::ReadFile(root_ / "read.txt"), "ok\n")
        << fstest::ReadFile(root_ / "changes.jsonl") << fstest::ReadFile(root_ / "changes.csv");

    if (Shell("chromium --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium to open the page";
    WriteFile(root_ / "page.py", kChangesPageCheck);
    EXPECT_EQ(Shell("python3 " + Quoted(root_ / "page.py") + " " + Quoted(root_ / "changes.html") + " " +
                    Quoted(root_ / "expected.txt") + " >" + Quoted(root_ / "page.txt") + " 2>&1"),
              0)
        << fstest::ReadFile(root_ / "page.txt") << fstest::ReadFile(root_ / "changes.html");
}
