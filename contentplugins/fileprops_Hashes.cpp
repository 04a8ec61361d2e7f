// fileprops' hash fields: one pass over a file's blocks feeds every hash wanted.
// SHA-256, SHA-1 and MD5 come from the system (fileprops_Digest), XXH128 from
// xxHash and CRC-32 from zlib (fileprops_System).
#include "fileprops_Hashes.h"

#include "fileprops_Digest.h"
#include "fileprops_System.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace fileprops {

namespace {

constexpr size_t kHashBlock = size_t(1) << 18;

std::atomic<bool> g_stop{false};
std::atomic<long long> g_reads{0};
std::atomic<long long> g_checks{0};

#ifdef FILEPROPS_TEST_COUNTS
// The test build's record of every file it opens, for tests that run a whole program:
// "<why>\t<path>\0" appended to the file FILEPROPS_TEST_OPEN_LOG names (the path's
// bytes as the system takes them). `why` is "hash" for a hash pass, "check" for an
// open to learn that the file can be read.
void noteOpen(const char* why, const SystemPath& path) {
    static std::mutex lock;
    const char* log = std::getenv("FILEPROPS_TEST_OPEN_LOG");
    if (!log || !*log) return;
    std::lock_guard<std::mutex> hold(lock);
    if (FILE* f = std::fopen(log, "ab")) {
        std::fprintf(f, "%s\t", why);
        std::fwrite(path.data(), sizeof path[0], path.size(), f);
        std::fputc('\0', f);
        std::fclose(f);
    }
}
#endif

// Which hashes a pass computes: every kind asked of any file so far, so a listing that
// asks SHA-256 and MD5 of each file reads each file once (the very first file twice).
// Computing all five always would make a SHA-256 listing pay for MD5 too.
struct KeptDigests {
    std::mutex lock;
    unsigned wanted = 0;
    SystemPath path;
    FileIdentity identity;
    unsigned have = 0;    // kinds computed for `path`
    unsigned served = 0;  // kinds handed out since
    std::string hex[kHashKinds];
    // Whether the last file asked or hashed could be read, until it is served once.
    bool readableKept = false;
    bool readable = false;
    SystemPath readablePath;
    FileIdentity readableIdentity;

    void KeepReadable(const SystemPath& p, const FileIdentity& id, bool answer) {
        readableKept = true;
        readable = answer;
        readablePath = p;
        readableIdentity = id;
    }
};

bool SameFile(const SystemPath& a, const FileIdentity& x, const SystemPath& b, const FileIdentity& y) {
    return a == b && x.size == y.size && x.modified == y.modified;
}

KeptDigests& kept() {
    static KeptDigests k;
    return k;
}

struct Pass {
    std::unique_ptr<SystemDigest> system[3];
    XXH3_state_t* xxh = nullptr;
    uint32_t crc = 0;
    bool crcFailed = false;
    unsigned kinds = 0;

    explicit Pass(unsigned wanted) : kinds(wanted) {
        const Algorithm algorithms[3] = {Algorithm::Sha256, Algorithm::Sha1, Algorithm::Md5};
        for (int i = 0; i < 3; ++i)
            if (kinds & (1u << i)) system[i].reset(new SystemDigest(algorithms[i]));
        if (kinds & (1u << kXxh128)) {
            xxh = XXH3_createState();
            if (xxh) XXH3_128bits_reset(xxh);
        }
    }
    ~Pass() {
        if (xxh) XXH3_freeState(xxh);
    }
    void add(const char* bytes, size_t size) {
        for (auto& d : system)
            if (d) d->add(bytes, size);
        if ((kinds & (1u << kCrc32)) && !crcFailed) crcFailed = !crc32Add(crc, bytes, size);
        if (xxh) XXH3_128bits_update(xxh, bytes, size);
    }
    void finish(std::string (&hex)[kHashKinds]) {
        for (int i = 0; i < 3; ++i)
            if (system[i]) hex[i] = system[i]->finish();
        if ((kinds & (1u << kCrc32)) && crcFailed) {
            hex[kCrc32].clear();  // as a digest the system could not compute
        } else if (kinds & (1u << kCrc32)) {
            char text[9];
            std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFul));
            hex[kCrc32] = text;
        }
        if (kinds & (1u << kXxh128)) {
            hex[kXxh128].clear();
            if (xxh) {
                XXH128_canonical_t c;
                XXH128_canonicalFromHash(&c, XXH3_128bits_digest(xxh));
                hex[kXxh128] = hexText(c.digest, sizeof c.digest);
            }
        }
    }
};

HashOutcome hashPass(const SystemPath& path, uint64_t size, unsigned kinds, std::string (&hex)[kHashKinds]) {
    FileReader file;
#ifdef FILEPROPS_TEST_COUNTS
    g_reads.fetch_add(1);
    noteOpen("hash", path);
#endif
    if (!file.open(path)) return HashOutcome::Unreadable;
    // A small file gets a small block: a listing hashes many, and a large block costs
    // the system a mapping of its own each time.
    const size_t blockSize = size_t(std::min<uint64_t>(kHashBlock, std::max<uint64_t>(size + 1, 4096)));
    std::unique_ptr<char[]> block(new char[blockSize]);
    Pass pass(kinds);
    for (;;) {
        if (g_stop.load(std::memory_order_relaxed)) return HashOutcome::Stopped;
        const long long got = file.read(block.get(), blockSize);
        if (got < 0) return HashOutcome::Unreadable;
        if (got == 0) break;
        pass.add(block.get(), size_t(got));
        if (size_t(got) < blockSize) break;
    }
    pass.finish(hex);
    return HashOutcome::Done;
}

// One pass over the file for `kinds` (every kind wanted so far when `serve` names none);
// a pass through the whole file keeps its digests and, either way, whether the file
// could be read. `serve`, when given, is the kind handed out into `hex` at once.
HashOutcome passAndKeep(const SystemPath& path, const FileIdentity& identity, int serve = -1,
                        std::string* hex = nullptr, unsigned kinds = 0) {
    KeptDigests& k = kept();
    if (kinds == 0) {
        std::lock_guard<std::mutex> hold(k.lock);
        kinds = k.wanted;
    }
    g_stop.store(false);
    std::string digests[kHashKinds];
    const HashOutcome outcome = hashPass(path, identity.size, kinds, digests);
    if (outcome == HashOutcome::Stopped) return outcome;
    std::lock_guard<std::mutex> hold(k.lock);
    k.KeepReadable(path, identity, outcome == HashOutcome::Done);
    if (outcome != HashOutcome::Done) return outcome;
    k.path = path;
    k.identity = identity;
    k.have = kinds;
    k.served = serve < 0 ? 0 : 1u << serve;
    for (int i = 0; i < kHashKinds; ++i) k.hex[i] = std::move(digests[i]);
    if (!hex) return outcome;
    *hex = k.hex[serve];
    return hex->empty() ? HashOutcome::Unreadable : HashOutcome::Done;
}

}  // namespace

std::string hexText(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

HashOutcome fileHash(const SystemPath& path, const FileIdentity& identity, HashKind kind, std::string& hex) {
    KeptDigests& k = kept();
    const unsigned bit = 1u << kind;
    {
        std::lock_guard<std::mutex> hold(k.lock);
        k.wanted |= bit;
        if (SameFile(k.path, k.identity, path, identity) && (k.have & bit) && !(k.served & bit)) {
            k.served |= bit;
            hex = k.hex[kind];
            return hex.empty() ? HashOutcome::Unreadable : HashOutcome::Done;
        }
        // The line's mark just found it unreadable: no second try for its hash.
        if (k.readableKept && !k.readable && SameFile(k.readablePath, k.readableIdentity, path, identity))
            return HashOutcome::Unreadable;
    }
    return passAndKeep(path, identity, kind, &hex);
}

bool canReadBytes(const SystemPath& path, const FileIdentity& identity) {
    KeptDigests& k = kept();
    unsigned kinds = 0;
    bool justHashed = false;
    {
        std::lock_guard<std::mutex> hold(k.lock);
        if (k.readableKept && SameFile(k.readablePath, k.readableIdentity, path, identity)) {
            k.readableKept = false;
            return k.readable;
        }
        kinds = k.wanted;
        justHashed = k.have != 0 && SameFile(k.path, k.identity, path, identity);
    }
    // Once hashes are asked, a checksum line's mark comes before its hash: the pass
    // that learns the file can be read computes the digests the line asks next, so the
    // file is opened once. A file just hashed is only opened again.
    if (kinds != 0 && !justHashed) return passAndKeep(path, identity, -1, nullptr, kinds) == HashOutcome::Done;
#ifdef FILEPROPS_TEST_COUNTS
    g_checks.fetch_add(1);
    noteOpen("check", path);
#endif
    FileReader file;
    const bool answer = file.open(path);
    std::lock_guard<std::mutex> hold(k.lock);
    k.KeepReadable(path, identity, answer);
    return answer;
}

void forgetHashes() {
    KeptDigests& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    k.wanted = 0;
    k.path.clear();
    k.have = k.served = 0;
    k.readableKept = false;
    k.readablePath.clear();
}

void stopHashing() { g_stop.store(true); }

long long hashReadsSoFar() { return g_reads.load(); }
long long readableChecksSoFar() { return g_checks.load(); }

}  // namespace fileprops
