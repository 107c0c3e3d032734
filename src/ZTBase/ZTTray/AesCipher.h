// AES-128 (FIPS-197) block cipher with ECB and CBC modes over whole 16-byte blocks, no padding:
// the cipher of the rules database's page codec.
#pragma once

#include <cstddef>
#include <cstdint>

class AesCipher {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kKeySize = 16;

    enum Mode { kEcb = 0, kCbc = 1 };
    enum Direction { kEncrypt = 0, kDecrypt = 1 };

    // Sets key, mode, direction and (for CBC) the initial vector; `iv` may be null for ECB.
    void Init(Mode mode, Direction direction, const uint8_t key[kKeySize], const uint8_t* iv);
    // Processes the whole blocks of `length` bytes from `in` to `out` (they may be the same
    // buffer) and returns the number of bytes processed; a CBC run continues across calls.
    size_t Process(const uint8_t* in, uint8_t* out, size_t length);

    void EncryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const;
    void DecryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const;

private:
    static constexpr int kRounds = 10;

    bool initialised_ = false;
    Mode mode_ = kCbc;
    Direction direction_ = kEncrypt;
    uint8_t iv_[kBlockSize] = {};
    uint8_t roundKeys_[(kRounds + 1) * kBlockSize] = {};  // the expanded key, round by round
};
