// The cryptographic hashes fileprops reports that the system's own library computes:
// OpenSSL's libcrypto on Linux (fileprops_Digest_openssl.cpp), CNG on Windows
// (fileprops_Digest_bcrypt.cpp). Never a hash of our own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace fileprops {

enum class Algorithm { Sha256, Sha1, Md5 };

// One hash being computed: bytes are added block by block, then the digest is taken
// once, as lower-case hex.
class SystemDigest {
public:
    explicit SystemDigest(Algorithm algorithm);
    ~SystemDigest();
    SystemDigest(const SystemDigest&) = delete;
    SystemDigest& operator=(const SystemDigest&) = delete;

    // False when the system could not start the hash; add and finish then do nothing.
    bool ready() const;
    void add(const void* bytes, size_t size);
    // The digest in hex; empty when the system failed at any step.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Bytes as lower-case hex.
std::string hexText(const unsigned char* bytes, size_t size);

}  // namespace fileprops
