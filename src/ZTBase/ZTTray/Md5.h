// MD5 message digest (RFC 1321), used by the rules database's page codec to derive its keys and
// initial vectors. Not for anything that needs collision resistance.
#pragma once

#include <cstddef>
#include <cstdint>

class Md5 {
public:
    static constexpr size_t kDigestSize = 16;

    Md5();
    void Update(const void* data, size_t length);
    // Writes the 16-byte digest; the object must not be updated afterwards.
    void Final(uint8_t digest[kDigestSize]);

    // The digest of one buffer.
    static void Digest(const void* data, size_t length, uint8_t digest[kDigestSize]);
    // The digests of two buffers at once. Buffers of up to kShortMessage bytes (one block once
    // padded) are hashed side by side, so that the steps of the two overlap: nearly the time of one.
    static constexpr size_t kShortMessage = 55;
    static void DigestPair(const void* first, size_t firstLength, uint8_t firstDigest[kDigestSize],
                           const void* second, size_t secondLength, uint8_t secondDigest[kDigestSize]);

private:
    uint32_t state_[4];
    uint64_t length_ = 0;  // bytes hashed so far
    uint8_t block_[64];
    size_t filled_ = 0;  // bytes waiting in block_
};
