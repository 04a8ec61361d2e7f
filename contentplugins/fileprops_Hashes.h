// fileprops' hash fields: the digests of a file's bytes, read once per entry
// whatever number of hash fields a listing asks of it.
#pragma once

#include "fileprops_System.h"

#include <cstdint>
#include <string>

namespace fileprops {

enum HashKind { kSha256, kSha1, kMd5, kCrc32, kXxh128, kHashKinds };

enum class HashOutcome { Done, Unreadable, Stopped };

// The identity of the file as its status query saw it: a digest kept for one file is
// served only while the file still looks the same.
struct FileIdentity {
    uint64_t size = 0;
    uint64_t modified = 0;
};

// One hash of a file as lower-case hex. The file is read once, in blocks, for every
// hash asked of any file since the plug-in was (re)started, and the digests of that
// last file are kept: the next hash field of the same entry comes from them. A digest
// is served from them once; asked again, the file is read again (a host that looks
// again sees the file as it is now).
HashOutcome fileHash(const SystemPath& path, const FileIdentity& identity, HashKind kind,
                     std::string& hex);

// Whether the file opens for reading, as a hash pass opens it. The answer for the last
// file asked, or hashed, is kept while the file looks the same and served once: the
// mark and the name of one checksum-list line both ask it, around the line's hash.
// Once a hash has been asked for, the answer comes from a hash pass over the file,
// whose digests the line's hash field then takes: one open per line.
bool canReadBytes(const SystemPath& path, const FileIdentity& identity);

// Forgets the digests kept and the hashes asked for so far: a new listing run.
void forgetHashes();

// Stops the hash being computed (from any thread) at its next block; the value is
// not kept and comes back as Stopped.
void stopHashing();

// How many times a file has been opened for its hashes, and opened only to learn
// whether it can be read (test builds count; 0 otherwise).
long long hashReadsSoFar();
long long readableChecksSoFar();

}  // namespace fileprops
