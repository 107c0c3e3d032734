// AES-128 (FIPS-197). The S-boxes and the multiplication tables of the field GF(2^8) are built
// once from the field arithmetic; a block is processed byte by byte on them.
#include "AesCipher.h"

#include <cstring>

namespace {

uint8_t Times2(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = Times2(a);
        b >>= 1;
    }
    return product;
}

uint8_t RotateLeft8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }

struct Tables {
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    uint8_t mul2[256], mul3[256], mul9[256], mul11[256], mul13[256], mul14[256];

    Tables()
    {
        for (int x = 0; x < 256; ++x) {
            uint8_t inverse = 0;
            for (int y = 1; x && y < 256; ++y) {
                if (Multiply(uint8_t(x), uint8_t(y)) == 1) {
                    inverse = uint8_t(y);
                    break;
                }
            }
            uint8_t s = uint8_t(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
            sbox[x] = s;
            inverseSbox[s] = uint8_t(x);
            mul2[x] = Multiply(uint8_t(x), 2);
            mul3[x] = Multiply(uint8_t(x), 3);
            mul9[x] = Multiply(uint8_t(x), 9);
            mul11[x] = Multiply(uint8_t(x), 11);
            mul13[x] = Multiply(uint8_t(x), 13);
            mul14[x] = Multiply(uint8_t(x), 14);
        }
    }
};

const Tables& T()
{
    static const Tables tables;
    return tables;
}

// The state is column-major as in FIPS-197: byte r + 4c is row r of column c.
void AddRoundKey(uint8_t s[16], const uint8_t* key)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= key[i];
}

void SubBytesShiftRows(uint8_t s[16], const uint8_t box[256], bool inverse)
{
    uint8_t t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            t[r + 4 * c] = box[s[r + 4 * from]];
        }
    }
    memcpy(s, t, 16);
}

void MixColumns(uint8_t s[16])
{
    const Tables& t = T();
    for (int c = 0; c < 4; ++c) {
        uint8_t* col = s + 4 * c;
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = uint8_t(t.mul2[a0] ^ t.mul3[a1] ^ a2 ^ a3);
        col[1] = uint8_t(a0 ^ t.mul2[a1] ^ t.mul3[a2] ^ a3);
        col[2] = uint8_t(a0 ^ a1 ^ t.mul2[a2] ^ t.mul3[a3]);
        col[3] = uint8_t(t.mul3[a0] ^ a1 ^ a2 ^ t.mul2[a3]);
    }
}

void InverseMixColumns(uint8_t s[16])
{
    const Tables& t = T();
    for (int c = 0; c < 4; ++c) {
        uint8_t* col = s + 4 * c;
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = uint8_t(t.mul14[a0] ^ t.mul11[a1] ^ t.mul13[a2] ^ t.mul9[a3]);
        col[1] = uint8_t(t.mul9[a0] ^ t.mul14[a1] ^ t.mul11[a2] ^ t.mul13[a3]);
        col[2] = uint8_t(t.mul13[a0] ^ t.mul9[a1] ^ t.mul14[a2] ^ t.mul11[a3]);
        col[3] = uint8_t(t.mul11[a0] ^ t.mul13[a1] ^ t.mul9[a2] ^ t.mul14[a3]);
    }
}

} // namespace

void AesCipher::Init(Mode mode, Direction direction, const uint8_t key[kKeySize], const uint8_t* iv)
{
    const Tables& t = T();
    mode_ = mode;
    direction_ = direction;
    if (iv)
        memcpy(iv_, iv, kBlockSize);
    else
        memset(iv_, 0, kBlockSize);
    memcpy(roundKeys_, key, kKeySize);
    uint8_t roundConstant = 1;
    for (size_t i = kKeySize; i < sizeof(roundKeys_); i += 4) {
        uint8_t word[4];
        memcpy(word, roundKeys_ + i - 4, 4);
        if (i % kKeySize == 0) {
            uint8_t first = word[0];
            word[0] = uint8_t(t.sbox[word[1]] ^ roundConstant);
            word[1] = t.sbox[word[2]];
            word[2] = t.sbox[word[3]];
            word[3] = t.sbox[first];
            roundConstant = Times2(roundConstant);
        }
        for (int j = 0; j < 4; ++j)
            roundKeys_[i + j] = uint8_t(roundKeys_[i + j - kKeySize] ^ word[j]);
    }
    initialised_ = true;
}

void AesCipher::EncryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const
{
    uint8_t s[16];
    memcpy(s, in, 16);
    AddRoundKey(s, roundKeys_);
    for (int round = 1; round <= kRounds; ++round) {
        SubBytesShiftRows(s, T().sbox, false);
        if (round != kRounds)
            MixColumns(s);
        AddRoundKey(s, roundKeys_ + round * kBlockSize);
    }
    memcpy(out, s, 16);
}

void AesCipher::DecryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const
{
    uint8_t s[16];
    memcpy(s, in, 16);
    AddRoundKey(s, roundKeys_ + kRounds * kBlockSize);
    for (int round = kRounds - 1; round >= 0; --round) {
        SubBytesShiftRows(s, T().inverseSbox, true);
        AddRoundKey(s, roundKeys_ + round * kBlockSize);
        if (round != 0)
            InverseMixColumns(s);
    }
    memcpy(out, s, 16);
}

size_t AesCipher::Process(const uint8_t* in, uint8_t* out, size_t length)
{
    if (!initialised_)
        return 0;
    size_t blocks = length / kBlockSize;
    for (size_t b = 0; b < blocks; ++b, in += kBlockSize, out += kBlockSize) {
        uint8_t block[kBlockSize];
        if (mode_ == kEcb) {
            direction_ == kEncrypt ? EncryptBlock(in, out) : DecryptBlock(in, out);
        } else if (direction_ == kEncrypt) {
            for (size_t i = 0; i < kBlockSize; ++i)
                block[i] = uint8_t(in[i] ^ iv_[i]);
            EncryptBlock(block, out);
            memcpy(iv_, out, kBlockSize);
        } else {
            uint8_t cipherText[kBlockSize];
            memcpy(cipherText, in, kBlockSize);
            DecryptBlock(cipherText, block);
            for (size_t i = 0; i < kBlockSize; ++i)
                out[i] = uint8_t(block[i] ^ iv_[i]);
            memcpy(iv_, cipherText, kBlockSize);
        }
    }
    return blocks * kBlockSize;
}
