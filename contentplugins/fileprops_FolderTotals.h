// fileprops' folder totals: what lies below a folder, all depths, links not followed.
#pragma once

#include "fileprops_System.h"

#include <cstdint>

namespace fileprops {

struct FolderTotals {
    uint64_t bytes = 0;       // sizes of the regular files below
    uint64_t files = 0;       // regular files below
    uint64_t folders = 0;     // folders below (not the folder itself)
    uint64_t unreadable = 0;  // folders below, or the folder itself, that could not be read
    uint64_t newest = 0;      // latest last write of the files and folders below; 0 when none
};

// The totals of `folder`; false when the folder itself cannot be read at all.
//
// A listing asks for the totals of a folder and then of each folder below it. The
// first folder asked is walked once, and the totals of every folder below it are kept
// (one small record per folder), so the folders below are answered without walking
// them again: a whole tree costs one walk, not one per depth. The records are only as
// fresh as the listing run they belong to, so they are dropped
// - when the plug-in is handed its default parameters, which a host does each time it
//   loads the plug-in (Fieldscribe loads its content plug-ins afresh for every run),
// - when a folder outside the one walked is asked for (the next selection, or a host
//   looking elsewhere),
// - when no value of any kind has been asked for kIdleSeconds (a host such as a file
//   manager that keeps the plug-in loaded between listings),
// - when the plug-in is unloaded.
// A folder below the one walked that has no record (made since, or reached through a
// link) is walked on its own and its records join the others.
bool folderTotals(const SystemPath& folder, FolderTotals& totals);

// A new listing run begins: the records are dropped.
void forgetFolderTotals();

// Any value was asked for: keeps the records of a run in progress alive.
void noteActivity();

// How many folders have been read so far (test builds count; 0 otherwise).
long long folderReadsSoFar();

}  // namespace fileprops
