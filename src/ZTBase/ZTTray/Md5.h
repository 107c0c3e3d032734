// MD5 message digest (RFC 1321), used by the rules database's page codec to derive its keys and
// initial vectors (a page's two, of fixed lengths, through Md5Fixed). Not for anything that needs
// collision resistance.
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

private:
    // Buffers up to this long are one block once padded: Digest pads them as words, at once.
    static constexpr size_t kShortMessage = 55;

    uint32_t state_[4];
    uint64_t length_ = 0;  // bytes hashed so far
    uint8_t block_[64];
    size_t filled_ = 0;  // bytes waiting in block_
};
