// SystemDigest through OpenSSL's libcrypto (Linux), opened the first time a hash is
// asked for. Most listings ask for none, and a library linked to the plug-in is
// loaded, and its thousands of symbols bound, at every load of the plug-in: that
// cost more than the rest of the start of a listing of a small folder.
#include "fileprops_Digest.h"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <cstddef>
#include <type_traits>

namespace fileprops {

struct SystemDigest::State {
    EVP_MD_CTX* context = nullptr;
    bool failed = false;
};

namespace {

// The library's calls used here; all null when it cannot be opened, and every hash
// then fails as a hash the system could not start. The library stays open once
// opened (it keeps itself loaded until the process ends in any case).
struct Crypto {
    decltype(&EVP_MD_fetch) mdFetch = nullptr;
    decltype(&EVP_MD_free) mdFree = nullptr;
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;

    Crypto() {
        void* library = dlopen(FS_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        auto take = [library](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            return call != nullptr;
        };
        const bool all = take(mdFetch, "EVP_MD_fetch") & take(mdFree, "EVP_MD_free") &
                         take(contextNew, "EVP_MD_CTX_new") & take(contextFree, "EVP_MD_CTX_free") &
                         take(init, "EVP_DigestInit_ex") & take(update, "EVP_DigestUpdate") &
                         take(final, "EVP_DigestFinal_ex");
        if (!all) *this = Crypto(nullptr);
    }
    bool ok() const { return mdFetch != nullptr; }

private:
    explicit Crypto(std::nullptr_t) {}
};

const Crypto& crypto() {
    static const Crypto opened;
    return opened;
}

// Fetched once: an implicit fetch at every start costs more than hashing a small file.
// The fetched digests are kept while the plug-in is loaded and given back when it is
// unloaded: a host loads it afresh for every packing run. This object is made after
// the first call into libcrypto has set up the library's own clean-up at exit, so at
// exit it goes first.
struct FetchedDigests {
    const Crypto& c = crypto();
    EVP_MD* sha256 = c.ok() ? c.mdFetch(nullptr, "SHA256", nullptr) : nullptr;
    EVP_MD* sha1 = c.ok() ? c.mdFetch(nullptr, "SHA1", nullptr) : nullptr;
    EVP_MD* md5 = c.ok() ? c.mdFetch(nullptr, "MD5", nullptr) : nullptr;
    FetchedDigests() = default;
    FetchedDigests(const FetchedDigests&) = delete;
    FetchedDigests& operator=(const FetchedDigests&) = delete;
    ~FetchedDigests() {
        if (!c.ok()) return;
        c.mdFree(sha256);
        c.mdFree(sha1);
        c.mdFree(md5);
    }
};

const EVP_MD* digestOf(Algorithm algorithm) {
    static const FetchedDigests fetched;
    switch (algorithm) {
        case Algorithm::Sha256: return fetched.sha256;
        case Algorithm::Sha1: return fetched.sha1;
        case Algorithm::Md5: return fetched.md5;
    }
    return nullptr;
}

}  // namespace

SystemDigest::SystemDigest(Algorithm algorithm) : state_(new State) {
    const Crypto& c = crypto();
    const EVP_MD* md = digestOf(algorithm);
    state_->context = md ? c.contextNew() : nullptr;
    if (!state_->context || c.init(state_->context, md, nullptr) != 1) state_->failed = true;
}

SystemDigest::~SystemDigest() {
    if (state_->context) crypto().contextFree(state_->context);
}

bool SystemDigest::ready() const { return !state_->failed; }

void SystemDigest::add(const void* bytes, size_t size) {
    if (state_->failed) return;
    if (crypto().update(state_->context, bytes, size) != 1) state_->failed = true;
}

std::string SystemDigest::finish() {
    if (state_->failed) return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (crypto().final(state_->context, digest, &size) != 1) return std::string();
    state_->failed = true;  // taken once
    return hexText(digest, size);
}

}  // namespace fileprops
