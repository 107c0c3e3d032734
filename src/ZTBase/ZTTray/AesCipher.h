// AES-128 (FIPS-197) block cipher with ECB, CBC and CFB-1 (one-bit cipher feedback) modes over
// whole 16-byte blocks, no padding: the cipher of the rules database's page codec (which uses CBC). Runs on the processor's AES instructions when
// it has them, else on 32-bit lookup tables.
#pragma once

#include <cstddef>
#include <cstdint>

class AesCipher {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kKeySize = 16;

    enum Mode { kEcb = 0, kCbc = 1, kCfb1 = 2 };
    enum Direction { kEncrypt = 0, kDecrypt = 1 };
    // Which implementation new ciphers use: kAuto picks the instructions when the processor has
    // them. Tests and the benchmark force one; kInstructions falls back to the tables when the
    // processor lacks them.
    enum Engine { kAuto = 0, kInstructions = 1, kTables = 2 };

    static void SelectEngine(Engine engine);
    // Whether ciphers initialised from now on run on the processor's AES instructions.
    static bool UsesInstructions();

    // Sets key, mode, direction and (for CBC and CFB-1) the initial vector; `iv` may be null for
    // ECB. Only the key schedule the mode and direction need is expanded (both for ECB; CFB-1
    // encrypts in both directions).
    void Init(Mode mode, Direction direction, const uint8_t key[kKeySize], const uint8_t* iv);
    // Starts a new CBC or CFB-1 run with the same key: sets the initial vector again.
    void Restart(const uint8_t iv[kBlockSize]);
    // Processes the whole blocks of `length` bytes from `in` to `out` (they may be the same
    // buffer) and returns the number of bytes processed; a CBC or CFB-1 run continues across calls.
    size_t Process(const uint8_t* in, uint8_t* out, size_t length);

    // Single blocks; need the schedule of their direction (ECB, or CBC in that direction).
    void EncryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const;
    void DecryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const;

private:
    static constexpr size_t kScheduleSize = 176;  // eleven round keys

    // CFB-1 over whole bytes, most significant bit first; the shift register is iv_.
    void ProcessCfb1(const uint8_t* in, uint8_t* out, size_t length);

    bool initialised_ = false;
    bool instructions_ = false;  // the schedules are used by the AES instructions
    Mode mode_ = kCbc;
    Direction direction_ = kEncrypt;
    uint8_t iv_[kBlockSize] = {};
    // Left as they are until Init writes them: the page codec makes a cipher for each page, and
    // clearing 352 bytes first would cost it nearly as much as making the schedules.
    alignas(16) uint8_t encryptKeys_[kScheduleSize];
    alignas(16) uint8_t decryptKeys_[kScheduleSize];  // the equivalent inverse cipher's
};
