// Snapshots through the real Scribedrop and the real fileprops: the ready schemes
// Snapshot and SnapshotQuick over a tree of awkward names, read back by Python's json
// and checked against what Python's os and hashlib see of the same files.
#include "FirstUse.h"
#include "Scribedrop.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;
using fstest::Join;
using fstest::WriteFile;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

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

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "no python3 to read the snapshots";
        app_ = root_ / "app";
        fstest::MakeDir(app_);
        exe_ = Join(app_, "scribedrop");
        stdfs::copy_file(fstest::BinFile("scribedrop"), exe_);
        WriteFile(Join(app_, "Scribedrop.ini"), "[Main]\npathSend2Wdx=" + Join(app_, "contplug.ini") +
                                                    "\nFieldscribe.ini=" + Join(app_, "Fieldscribe.ini") +
                                                    "\nFieldscribe.wcx=" + fstest::BinFile("Fieldscribe.wcx") + "\n");
        WriteFile(Join(app_, "Fieldscribe.ini"),
                  "[Main]\n[PluginList]\nfileprops.wdx=" + fstest::BinFile("fileprops.wdx") + "\n");
        WriteFile(Join(app_, "Scheme.ini"), fs::kStarterSchemes);
        WriteFile(root_ / "snapshot.py", kSnapshotReader);
    }
    // Scribedrop run in the test's folder with `arguments`, the selection `selected`
    // on standard input; its exit code, standard error in err.txt.
    int Scribedrop(const std::string& selected, const std::string& arguments) {
        return Shell("cd " + Quoted(root_.path()) + " && printf '%s\\n' " + Quoted(selected) + " | " +
                     Quoted(exe_) + " " + arguments + " 2>" + Quoted(root_ / "err.txt"));
    }
    std::string Errors() { return fstest::ReadFile(root_ / "err.txt"); }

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

}  // namespace
