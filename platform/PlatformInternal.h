// Pieces shared by the portable and the per-OS halves of the platform layer.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <mutex>

namespace plat {

bool MatchesMask(const std::string& name, const std::string& mask);
bool PassesAttributeFilter(const DirEntry& e, unsigned attrs);
// Adds names taken from the system to the count DirectoryNamesRead tells.
void CountNamesRead(uint64_t names);
// The answer a question gets when nobody can be asked.
int SafeAnswer(unsigned flags);

// Per-OS services behind the replaceable handlers.
int SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags);
bool SystemChooseFolder(const std::string& caption, std::string& folder, bool clicked);

}  // namespace plat

namespace plat {

bool SystemChooseFile(const std::string& filter, const std::string& initialFolder,
                      std::string& path);
bool SystemShellOpen(const std::string& target);

}  // namespace plat

// ---- the writer's temporary files -----------------------------------------------------

namespace plat {

// A fresh temporary path beside `target` (an absolute path): its folder and the name
// "~fs<hash of the target's name>_<this process>_<n>.tmp", which stays short however
// long the target's name is.
std::string TemporaryPathBeside(const std::string& target);
// Removes the temporary files a killed writer of `target` left beside it: only names
// made for this target, of processes that are gone, that no process holds open.
void RemoveStaleTemporaryFiles(const std::string& target);

// Per OS.
uint32_t CurrentProcessId();
// True only when the system says no process of that id exists (or it has ended).
bool ProcessIsGone(uint32_t pid);
// Removes a file that nobody holds open: a writer of another process that the id
// check cannot see (another machine, another process namespace) keeps its file.
void RemoveAbandonedFile(const std::string& path);

// The writers whose temporary file exists. A writer creates, closes, renames and
// removes its temporary file only while it holds this lock, so an interruption sees
// each one whole: open, closed, or gone.
std::unique_lock<std::mutex> LockOpenWriters();
void AddOpenWriter(AtomicFileWriter* writer);     // with the lock held
void RemoveOpenWriter(AtomicFileWriter* writer);  // with the lock held; none: nothing
// For an interruption: removes the temporary file of every open writer and returns
// with the lock held, so no writer creates or replaces a file before the process ends.
std::unique_lock<std::mutex> DiscardOpenTemporaryFiles();
// With the lock held: removes the temporary file of one open writer.
void DiscardTemporaryFileOf(const AtomicFileWriter& writer);
// Per OS: removes one open writer's temporary file (`handle` may be closed: -1 or
// the invalid handle), so it is gone once the process ends.
void DiscardTemporaryFile(const std::string& temp, intptr_t handle);

}  // namespace plat
