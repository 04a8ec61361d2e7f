// SystemDigest through the system's CNG (BCrypt) on Windows: nothing to ship beside
// the plug-in.
#include "fileprops_Digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <mutex>
#include <vector>

namespace fileprops {

struct SystemDigest::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;
    ULONG digestSize = 0;
    bool failed = false;
};

namespace {

// Opening a provider is costly; each is opened once and kept while the plug-in is
// loaded (a provider handle may be shared by threads).
BCRYPT_ALG_HANDLE providerOf(Algorithm algorithm) {
    static std::once_flag once;
    static BCRYPT_ALG_HANDLE providers[3] = {};
    std::call_once(once, [] {
        const LPCWSTR ids[3] = {BCRYPT_SHA256_ALGORITHM, BCRYPT_SHA1_ALGORITHM, BCRYPT_MD5_ALGORITHM};
        for (int i = 0; i < 3; ++i)
            if (BCryptOpenAlgorithmProvider(&providers[i], ids[i], nullptr, 0) < 0) providers[i] = nullptr;
    });
    return providers[int(algorithm)];
}

ULONG propertyOf(BCRYPT_ALG_HANDLE provider, LPCWSTR name) {
    DWORD value = 0;
    ULONG got = 0;
    if (BCryptGetProperty(provider, name, reinterpret_cast<PUCHAR>(&value), sizeof value, &got, 0) < 0) return 0;
    return value;
}

}  // namespace

SystemDigest::SystemDigest(Algorithm algorithm) : state_(new State) {
    const BCRYPT_ALG_HANDLE provider = providerOf(algorithm);
    const ULONG objectSize = provider ? propertyOf(provider, BCRYPT_OBJECT_LENGTH) : 0;
    state_->digestSize = provider ? propertyOf(provider, BCRYPT_HASH_LENGTH) : 0;
    state_->object.resize(objectSize);
    if (!provider || state_->digestSize == 0 ||
        BCryptCreateHash(provider, &state_->hash, state_->object.data(), objectSize, nullptr, 0, 0) < 0) {
        state_->hash = nullptr;
        state_->failed = true;
    }
}

SystemDigest::~SystemDigest() {
    if (state_->hash) BCryptDestroyHash(state_->hash);
}

bool SystemDigest::ready() const { return !state_->failed; }

void SystemDigest::add(const void* bytes, size_t size) {
    // BCryptHashData takes a 32-bit length: a large block goes in parts.
    const UCHAR* p = static_cast<const UCHAR*>(bytes);
    while (!state_->failed && size > 0) {
        const ULONG part = size > 0x40000000 ? 0x40000000 : ULONG(size);
        if (BCryptHashData(state_->hash, const_cast<PUCHAR>(p), part, 0) < 0) state_->failed = true;
        p += part;
        size -= part;
    }
}

std::string SystemDigest::finish() {
    if (state_->failed) return std::string();
    std::vector<UCHAR> digest(state_->digestSize);
    if (BCryptFinishHash(state_->hash, digest.data(), ULONG(digest.size()), 0) < 0) return std::string();
    state_->failed = true;  // taken once
    return hexText(digest.data(), digest.size());
}

}  // namespace fileprops
