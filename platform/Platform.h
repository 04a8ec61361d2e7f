// The one place where Fieldscribe talks to the operating system. Everything above
// this header is portable; Platform_win32.cpp and Platform_posix.cpp implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ---- paths --------------------------------------------------------------------

// The path delimiter of this platform: '\' on Windows, '/' elsewhere.
char PathDelim();
// True when the path names an absolute location: on Windows it holds ":\" or
// starts with "\\" (UNC); elsewhere it starts with '/'.
bool IsAbsolutePath(const std::string& path);

// ---- libraries ----------------------------------------------------------------

using LibHandle = void*;
// Loads a library by path; nullptr when it cannot be loaded.
LibHandle LoadLib(const std::string& path);
void* LibSymbol(LibHandle lib, const char* name);
void FreeLib(LibHandle lib);

// Full path of the module (library or program) that holds this code.
std::string ModulePath();
// Full path of the program the process was started from.
std::string HostProgramPath();

// ---- environment ----------------------------------------------------------------

// The value of an environment variable; empty when it is not defined.
std::string GetEnv(const std::string& name);

// ---- files ----------------------------------------------------------------------

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);  // a folder
// Read-only test of the settings search: a missing file counts as read-only.
bool IsReadOnly(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);
// Reads a file from its start in blocks, handing each to `block`, which may stop the
// read by answering false; a file of any size is read in constant memory. False when
// the file cannot be opened or read, or `block` stopped.
bool ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view)>& block);
// A file that a folder's own description names (a scheme's header file), read so that
// the name cannot reach past the folder nor stall the reader. The file is opened once,
// without waiting (a FIFO does not block the open), and the open file is what is
// checked: it must be a regular file (no FIFO, device, socket or folder) whose real
// location, links resolved, lies inside the real location of `folder`. At most
// `limit` + 1 bytes are read whatever size the system reports, and a file holding more
// than `limit` is refused. `out` holds the bytes only with Read. On Windows reparse
// points are resolved the same way, and device names (CON, NUL, COM1, the \\.\ space)
// are refused as no regular file.
enum class ContainedRead { Read, NotFound, NotRegular, Outside, TooLarge, Unreadable };
ContainedRead ReadFileInsideFolder(const std::string& folder, const std::string& path, size_t limit,
                                   std::string& out);
// A file read from its start, as much at a time as the caller asks for: two files read
// side by side, each in constant memory. Open is false when the file cannot be opened
// or is a folder; Read gives the bytes read into `buffer`, 0 at the end of the file
// and -1 when reading fails. The file is closed with the object.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool Open(const std::string& path);
    long long Read(char* buffer, size_t size);

private:
    void Close();
    intptr_t handle_ = -1;
};
// The size in bytes of an existing file, asked of the file system (nothing is read);
// false when `path` is no file.
bool FileSize(const std::string& path, uint64_t& size);
// Writes a file whole or not at all: a sibling temporary file, flushed, then
// renamed over the target. On failure returns false and sets `error` to a
// message naming the file; the target is left as it was.
// A read-only target is refused on every platform, as Windows refuses it.
// `failure`, when given, tells whether the file could not be created (or replaced)
// or could not be written.
enum class WriteFailure { None, Create, Write };
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error,
                     WriteFailure* failure = nullptr);

// A file written whole or not at all, piece by piece: the pieces go to a temporary
// file beside the target (through a symbolic link: beside the file it names) that
// replaces the target on Commit. Until then the target is untouched; a writer
// destroyed or aborted before Commit removes its temporary file.
// The temporary file has a short name of its own, "~fs<hash>_<process id>_<n>.tmp",
// the hash taken from the target's name, so a target whose name is as long as the
// file system allows can be written too, and a temporary file that a process left
// behind when it was killed is known by its name: Open removes those of the same
// target whose process is gone (and that no process holds open).
// Open refuses what WriteFileAtomic refuses, with the same messages and failure
// kinds. After a failure the writer is aborted, and every later Write or Commit
// returns false with the first failure's message and kind again, so a caller may
// leave the checking to Commit. Write and Commit on a writer never opened, already
// committed or aborted return false as well. Opening an open writer aborts its
// unfinished file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();  // Abort() unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    bool Open(const std::string& path, std::string& error, WriteFailure* failure = nullptr);
    bool Write(std::string_view bytes, std::string& error, WriteFailure* failure = nullptr);
    bool Commit(std::string& error, WriteFailure* failure = nullptr);
    void Abort();
    bool IsOpen() const;

private:
    // Records a failure (message "<what> <path>: <reason>"), aborts, returns false.
    bool Fail(WriteFailure kind, const char* what, const std::string& reason, std::string& error,
              WriteFailure* failure);
    // Drops an unfinished file and any earlier failure; takes the path, links resolved.
    void Begin(const std::string& requested, WriteFailure* failure);
    // The answer of Write and Commit on a writer that is not open.
    bool NotOpen(std::string& error, WriteFailure* failure) const;

    // An interruption removes the temporary file of every open writer.
    friend void DiscardTemporaryFileOf(const AtomicFileWriter& writer);

    std::string path_;    // the file replaced, links resolved: named in messages
    std::string target_;  // the same made absolute, so a change of folder cannot move it
    // The temporary file while it exists, and its descriptor or handle while open.
    // Both change only while the open writers' lock is held (PlatformInternal.h).
    std::string temp_;
    intptr_t handle_ = -1;
    uint64_t written_ = 0;
    uint64_t flushStarted_ = 0;  // Linux: bytes whose write-back was started early
    WriteFailure failedKind_ = WriteFailure::None;
    std::string failedError_;
};

// True when `name` is the name of a temporary file that a writer of `target` (of any
// process) makes beside the file it replaces: a walk of that folder leaves it out.
bool IsTemporaryFileOf(const std::string& name, const std::string& target);

// True when two names of entries in one folder name the same entry by the file
// system's rule: exactly the same on Linux; ASCII case ignored on Windows.
bool SameEntryName(const std::string& a, const std::string& b);

// ---- interruption ---------------------------------------------------------------

// For a program (never a library): makes an interruption a clean stop. On Linux
// SIGINT (Ctrl+C), SIGTERM and SIGHUP, unless the program was started with the signal
// ignored; on Windows Ctrl+C, Ctrl+Break and closing the console window. The temporary
// file of every AtomicFileWriter still open is removed, so its target stays as it
// was; then `farewell` is called with the cause ("SIGTERM", "Ctrl+C") and the process
// ends with `exitCode`. A second call replaces the code and the farewell.
using InterruptFarewell = void (*)(const char* cause);
void ExitCleanlyOnInterrupt(int exitCode, InterruptFarewell farewell);

// Attribute bits of a directory search, with the meaning of the host's search:
// an entry is returned only when each of its hidden/system/folder attributes is
// asked for. AttrNone returns ordinary files only.
enum : unsigned {
    AttrNone = 0,
    AttrReadOnly = 0x01,
    AttrHidden = 0x02,
    AttrSystem = 0x04,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
    AttrAny = 0x3F,
};

struct DirEntry {
    std::string name;
    bool isDirectory = false;
    bool hidden = false;
    bool system = false;
    bool readOnly = false;
    uint64_t size = 0;
};

// Lists the entries of `folder` whose names match `mask` ('*' and '?', ASCII case
// ignored, "*.*" matches every name) and whose attributes pass `attrs`.
// "." and ".." are never returned. On Linux entries come sorted by name, ASCII
// case ignored; on Windows in the file system's order.
// With `kindsOnly` the size and read-only flag may be left unset: on Linux the
// entries are then not queried one by one when the folder listing tells their kind.
std::vector<DirEntry> ListDirectory(const std::string& folder, const std::string& mask,
                                    unsigned attrs, bool kindsOnly = false);
// The same, and false with the system's reason when the folder cannot be read (it is
// missing, access is denied, its path is longer than the system takes); `entries`
// then holds what could be read. A folder that is empty, or holds nothing that
// matches, is read.
bool ReadDirectory(const std::string& folder, const std::string& mask, unsigned attrs, bool kindsOnly,
                   std::vector<DirEntry>& entries, std::string& reason);

// The short (8.3) form of an existing path; empty when the system reports none.
// Linux has no short names and always answers empty.
std::string ShortPathName(const std::string& path);
// The short (8.3) name of the last component of an existing entry; empty when the
// entry does not exist or has no short name of its own.
std::string ShortEntryName(const std::string& path);

// Asks the system to back a large buffer with large pages where it can: a listing or
// name block of many megabytes is then filled with a few hundred page faults instead
// of one per 4 KB. Only advice: nothing changes where the system does not offer it.
void PreferLargePages(void* start, size_t bytes);

// Hands memory the program freed back to the system where the allocator keeps it,
// so a large list that is done with stops counting against the process.
void ReleaseFreeMemory();

// ---- locale -----------------------------------------------------------------------

char DateSeparator();
char TimeSeparator();
char DecimalSeparator();
// Letter classification of the user's single-byte code page.
bool IsCharAlpha(unsigned char c);

struct LocalDateTime {
    int year, month, day, hour, minute, second;
};
// Converts a Windows file time (100 ns since 1601-01-01 UTC) to local calendar
// fields; false when the value cannot be converted.
bool FileTimeToLocal(uint64_t fileTime, LocalDateTime& out);

// ---- messages ---------------------------------------------------------------------

// Button sets and icons, with the host system's values.
enum : unsigned {
    MsgOk = 0x00,
    MsgOkCancel = 0x01,
    MsgYesNoCancel = 0x03,
    MsgYesNo = 0x04,
    MsgIconError = 0x10,
    MsgIconQuestion = 0x20,
    MsgIconWarning = 0x30,
    MsgIconInformation = 0x40,
};
// Answers.
enum : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

using MessageHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

// Shows a message box owned by the active window and returns the answer. On a
// system without a user interface the message goes to standard error and a
// question takes its safe answer (No, or Cancel where there is no No).
int ShowMessage(const std::string& text, const std::string& caption, unsigned flags);
// Replaces the message box, e.g. by a scripted answerer in tests; an empty handler
// restores the system's.
void SetMessageHandler(MessageHandler handler);

// A host program may answer the plug-in's messages itself by exporting
//   extern "C" int FieldscribeHostMessage(const char* text, const char* caption, unsigned flags);
// ShowMessage uses it when no handler was set in-process. Test hosts use this to
// script answers for a plug-in loaded through the real loader.
constexpr const char* kHostMessageExport = "FieldscribeHostMessage";
// Looks up a symbol that the main program exports; nullptr when it has none.
void* ProgramSymbol(const char* name);

// ---- choosers -----------------------------------------------------------------

using FolderChooser = std::function<bool(const std::string& caption, std::string& folder)>;
// Shows the system's browse-for-folder dialog; false when the user cancels. Linux
// has no system dialog of its own: asked for by a click (`clicked`), the folder is
// asked for as a path in the host's input box where there is one; asked for unbidden
// (the dialog's first opening), it answers "cancelled".
bool ChooseFolder(const std::string& caption, std::string& folder, bool clicked = true);
void SetFolderChooser(FolderChooser chooser);

}  // namespace plat

namespace plat {

// ---- clipboard and standard streams -------------------------------------------------

// Puts a UTF-8 text on the system clipboard, up to its first NUL: on Windows as
// CF_UNICODETEXT and as CF_TEXT in the ANSI code page (for programs that read only
// that; characters it lacks become '?' there); on Linux the bytes go to wl-copy when WAYLAND_DISPLAY is set, else to xclip
// or xsel when DISPLAY is set. False, with `error` saying what is missing, when no
// clipboard can be reached.
bool SetClipboardText(const std::string& text, std::string& error);

// The program's arguments after its name, in UTF-8: on Windows from the wide command
// line (argv holds the ANSI code page there, which loses names outside it); elsewhere
// argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The process's standard input and output as raw bytes, without any text-mode
// translation of line ends.
bool ReadStandardInput(std::string& out);
bool WriteStandardOutput(std::string_view bytes);

}  // namespace plat

namespace plat {

// ---- file chooser and shell open -------------------------------------------------------

// Shows the system's file-open dialog. `filter` holds description and pattern pairs,
// all separated by '|' ("TCMD INI|*.ini"); `initialFolder` may hold %NAME% references,
// which the system expands. True with the chosen file's full path; false when the user
// cancels. Linux has no system dialog of its own and answers "cancelled".
using FileChooser = std::function<bool(const std::string& filter,
                                       const std::string& initialFolder, std::string& path)>;
bool ChooseFile(const std::string& filter, const std::string& initialFolder, std::string& path);
// Replaces the file-open dialog, e.g. by a scripted chooser in tests; an empty
// chooser restores the system's.
void SetFileChooser(FileChooser chooser);

// Asks the system to open a document or an address ("http://...", "mailto:...") with
// the program the user chose for it, in a normal window. False when it could not be
// handed over: on Linux xdg-open runs it, started directly (never through a shell).
using ShellOpener = std::function<bool(const std::string& target)>;
bool ShellOpen(const std::string& target);
void SetShellOpener(ShellOpener opener);

}  // namespace plat

namespace plat {

// ---- links, folder identities, plug-in files ------------------------------------------

// The file a path finally names when its last component is a symbolic link (followed
// link by link, relative targets taken from the link's folder, a dangling target
// included); the path itself otherwise. Writes go there, so a link keeps pointing
// at the file it names.
std::string ResolveLinkTarget(const std::string& path);

// What makes a folder the same folder whichever path reaches it, links followed: device
// and inode on Linux, volume serial number and file index on Windows. A walk compares
// these, not names, to see that a link leads back into a folder it is inside.
struct FolderId {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator<(const FolderId& o) const {
        return volume != o.volume ? volume < o.volume : index < o.index;
    }
    bool operator==(const FolderId& o) const { return volume == o.volume && index == o.index; }
};
// False when the folder cannot be reached.
bool GetFolderId(const std::string& folder, FolderId& id);

// The library to load for a catalogued content plug-in: the 64-bit Windows build
// takes "x.wdx64" when it lies beside "x.wdx", as the 64-bit host does; every other
// build loads the path as it stands.
std::string NativePluginPath(const std::string& path);

// While an object lives, whatever the process (or a library it loaded) writes to
// standard output goes to standard error instead. Pause() puts standard output back
// for a moment, e.g. to write the listing itself; Resume() redirects again.
class StdoutToStderr {
public:
    StdoutToStderr();
    ~StdoutToStderr();
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;
    void Pause();
    void Resume();

private:
    intptr_t saved_ = -1;  // the original standard output (descriptor or handle)
    int savedFd_ = -1;     // Windows: the C runtime's descriptor 1 while redirected
    bool active_ = false;
};

}  // namespace plat
