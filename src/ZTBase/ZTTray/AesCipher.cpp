// AES-128 (see AesCipher.h): chooses the implementation and keeps the mode's state; the block
// work is done by AesInstructions or AesTables.
#include "AesCipher.h"

#include <atomic>
#include <cstring>

#include "AesInstructions.h"
#include "AesTables.h"

namespace {

// The engine for ciphers initialised from now on, shared by every thread; it is atomic because
// SelectEngine and Init may run on different threads.
std::atomic<int> g_engine{AesCipher::kAuto};

}  // namespace

void AesCipher::SelectEngine(Engine engine) {
    g_engine = engine;
}

bool AesCipher::UsesInstructions() {
    return g_engine != kTables && AesInstructions::Available();
}

void AesCipher::Init(Mode mode, Direction direction, const uint8_t key[kKeySize], const uint8_t* iv) {
    mode_ = mode;
    direction_ = direction;
    // This choice is fixed for the cipher's life: a later SelectEngine changes only ciphers
    // initialised after it.
    instructions_ = UsesInstructions();
    // A null vector leaves a zero vector, which ECB never reads.
    if (iv)
        memcpy(iv_, iv, kBlockSize);
    else
        memset(iv_, 0, kBlockSize);
    // Only ECB, whose DecryptBlock may be called, and CBC decryption read decryptKeys_. CFB-1 runs
    // EncryptBlock in both directions, so for CBC encryption and CFB-1 the inverse schedule is
    // neither made nor written.
    bool decrypts = mode == kEcb || (mode == kCbc && direction == kDecrypt);
    if (instructions_) {
        AesInstructions::ExpandKeys(key, encryptKeys_, decrypts ? decryptKeys_ : nullptr);
    } else {
        AesTables::ExpandKey(key, encryptKeys_);
        if (decrypts) AesTables::InvertSchedule(encryptKeys_, decryptKeys_);
    }
    initialised_ = true;
}

void AesCipher::Restart(const uint8_t iv[kBlockSize]) {
    memcpy(iv_, iv, kBlockSize);
}

void AesCipher::EncryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const {
    if (instructions_)
        AesInstructions::EncryptBlock(encryptKeys_, in, out);
    else
        AesTables::EncryptBlock(encryptKeys_, in, out);
}

void AesCipher::DecryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const {
    if (instructions_)
        AesInstructions::DecryptBlock(decryptKeys_, in, out);
    else
        AesTables::DecryptBlock(decryptKeys_, in, out);
}

size_t AesCipher::Process(const uint8_t* in, uint8_t* out, size_t length) {
    // Before Init nothing is processed and 0 is returned.
    if (!initialised_) return 0;
    // Bytes past the last whole block are left alone: a 40-byte call makes 2 blocks, processes
    // bytes 0 to 31 and returns 32.
    size_t blocks = length / kBlockSize;
    if (mode_ == kCfb1) {
        ProcessCfb1(in, out, blocks * kBlockSize);
    } else if (mode_ == kEcb && direction_ == kEncrypt) {
        (instructions_ ? AesInstructions::EcbEncrypt : AesTables::EcbEncrypt)(encryptKeys_, in, out, blocks);
    } else if (mode_ == kEcb) {
        // ECB decryption has no batched routine, so each block goes through DecryptBlock on its
        // own.
        for (size_t b = 0; b < blocks; ++b)
            DecryptBlock(in + 16 * b, out + 16 * b);
    } else if (direction_ == kEncrypt) {
        (instructions_ ? AesInstructions::CbcEncrypt : AesTables::CbcEncrypt)(encryptKeys_, iv_, in, out,
                                                                              blocks);
    } else {
        (instructions_ ? AesInstructions::CbcDecrypt : AesTables::CbcDecrypt)(decryptKeys_, iv_, in, out,
                                                                              blocks);
    }
    // The CBC routines leave the last cipher text block in iv_, which is how a run continues
    // across calls.
    return blocks * kBlockSize;
}

void AesCipher::ProcessCfb1(const uint8_t* in, uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t source = in[i], result = 0;
        // One block encryption per bit, eight per byte: a 16-byte call makes 128 of them.
        for (int bit = 7; bit >= 0; --bit) {
            uint8_t stream[kBlockSize];
            EncryptBlock(iv_, stream);
            uint8_t inBit = (source >> bit) & 1;
            // Only the keystream block's top bit, bit 7 of byte 0, is used.
            uint8_t outBit = inBit ^ (stream[0] >> 7);
            result = uint8_t(result | outBit << bit);
            // The register moves one bit left and takes in the cipher text's bit.
            uint8_t cipherBit = direction_ == kEncrypt ? outBit : inBit;
            // The register is big-endian across its 16 bytes: each byte takes the top bit of the
            // next, and byte 0's top bit drops out.
            for (size_t b = 0; b + 1 < kBlockSize; ++b)
                iv_[b] = uint8_t(iv_[b] << 1 | iv_[b + 1] >> 7);
            iv_[kBlockSize - 1] = uint8_t(iv_[kBlockSize - 1] << 1 | cipherBit);
        }
        out[i] = result;
    }
}
