// SystemDigest through OpenSSL's libcrypto (Linux).
#include "fileprops_Digest.h"

#include <openssl/evp.h>

namespace fileprops {

struct SystemDigest::State {
    EVP_MD_CTX* context = nullptr;
    bool failed = false;
};

namespace {

// Fetched once: an implicit fetch at every start costs more than hashing a small file.
// The fetched digests are kept while the plug-in is loaded and given back when it is
// unloaded: a host loads it afresh for every packing run. This object is made after
// the first call into libcrypto has set up the library's own clean-up at exit, so at
// exit it goes first.
struct FetchedDigests {
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    FetchedDigests() = default;
    FetchedDigests(const FetchedDigests&) = delete;
    FetchedDigests& operator=(const FetchedDigests&) = delete;
    ~FetchedDigests() {
        EVP_MD_free(sha256);
        EVP_MD_free(sha1);
        EVP_MD_free(md5);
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
    state_->context = EVP_MD_CTX_new();
    const EVP_MD* md = digestOf(algorithm);
    if (!state_->context || !md || EVP_DigestInit_ex(state_->context, md, nullptr) != 1)
        state_->failed = true;
}

SystemDigest::~SystemDigest() { EVP_MD_CTX_free(state_->context); }

bool SystemDigest::ready() const { return !state_->failed; }

void SystemDigest::add(const void* bytes, size_t size) {
    if (state_->failed) return;
    if (EVP_DigestUpdate(state_->context, bytes, size) != 1) state_->failed = true;
}

std::string SystemDigest::finish() {
    if (state_->failed) return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(state_->context, digest, &size) != 1) return std::string();
    state_->failed = true;  // taken once
    return hexText(digest, size);
}

}  // namespace fileprops
