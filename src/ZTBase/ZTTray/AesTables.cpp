// AES-128 on 32-bit lookup tables (see AesTables.h). A column is a big-endian 32-bit word: its
// row-0 byte is the top byte. Round table n is round table 0 rotated right by 8n bits.
#include "AesTables.h"

#include <cstring>

namespace AesTables {

namespace {

// Multiplication by 2 in GF(2^8) is a shift, reduced by 0x1b when the top bit falls out, so 0x57
// gives 0xae and 0x80 gives 0x1b.
uint8_t Times2(uint8_t x) {
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// A shift-and-add product in GF(2^8): each set bit of b adds a times that power of two, so 0x57
// times 0x13 gives 0xfe.
uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (; b; b >>= 1, a = Times2(a)) {
        if (b & 1) product ^= a;
    }
    return product;
}

uint8_t RotateLeft8(uint8_t x, int n) {
    return uint8_t((x << n) | (x >> (8 - n)));
}
uint32_t RotateRight(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3;
}

uint32_t LoadBe32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    // The byte swap assumes a little-endian processor, so that p[0] ends up as the top byte.
    return __builtin_bswap32(v);
}

void StoreBe32(uint32_t v, uint8_t* p) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Built once, on first use, by T(); after that, every lookup only reads it.
struct Tables {
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    uint32_t encrypt[4][256];  // SubBytes and MixColumns of one byte, per row it lands in
    uint32_t decrypt[4][256];  // InvSubBytes and InvMixColumns likewise

    Tables() {
        for (int x = 0; x < 256; ++x) {
            uint8_t inverse = 0;
            // A brute-force inverse: the first y with x times y equal to 1. For x = 0 the loop is
            // skipped and the inverse stays 0.
            for (int y = 1; x && y < 256 && !inverse; ++y)
                inverse = Multiply(uint8_t(x), uint8_t(y)) == 1 ? uint8_t(y) : 0;
            // The affine map is the inverse xor its four left rotations xor 0x63. So sbox[0] is
            // 0x63, and sbox[1] is 0x7c (inverse 1, rotations 2, 4, 8 and 0x10).
            uint8_t s = uint8_t(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
            sbox[x] = s;
            inverseSbox[s] = uint8_t(x);
        }
        for (int x = 0; x < 256; ++x) {
            uint8_t s = sbox[x], i = inverseSbox[x];
            // A byte landing in row 0 adds 2s, s, s, 3s to rows 0 to 3, the first column of
            // MixColumns. Rotating right by 8n moves that down n rows, so a row-1 byte gives 3s,
            // 2s, s, s.
            uint32_t e = Word(Multiply(s, 2), s, s, Multiply(s, 3));
            // Likewise InvMixColumns' first column, 14, 9, 13, 11, applied to the inverse S-box
            // byte.
            uint32_t d = Word(Multiply(i, 14), Multiply(i, 9), Multiply(i, 13), Multiply(i, 11));
            for (int n = 0; n < 4; ++n) {
                encrypt[n][x] = RotateRight(e, 8 * n);
                decrypt[n][x] = RotateRight(d, 8 * n);
            }
        }
    }
};

const Tables& T() {
    // The static's initialisation is done once, even with concurrent first calls.
    static const Tables tables;
    return tables;
}

using Schedule = uint32_t[44];

void LoadSchedule(const uint8_t bytes[kScheduleSize], Schedule words) {
    // 44 words: eleven round keys of four big-endian columns each.
    for (int i = 0; i < 44; ++i)
        words[i] = LoadBe32(bytes + 4 * i);
}

// One round: SubBytes, ShiftRows, MixColumns and the round key through the four tables. Output
// column c takes row r from input column c + r.
inline void EncryptRound(const uint32_t (&tab)[4][256], const uint32_t s[4], const uint32_t* k,
                         uint32_t out[4]) {
    out[0] = tab[0][s[0] >> 24] ^ tab[1][(s[1] >> 16) & 255] ^ tab[2][(s[2] >> 8) & 255] ^
             tab[3][s[3] & 255] ^ k[0];
    out[1] = tab[0][s[1] >> 24] ^ tab[1][(s[2] >> 16) & 255] ^ tab[2][(s[3] >> 8) & 255] ^
             tab[3][s[0] & 255] ^ k[1];
    out[2] = tab[0][s[2] >> 24] ^ tab[1][(s[3] >> 16) & 255] ^ tab[2][(s[0] >> 8) & 255] ^
             tab[3][s[1] & 255] ^ k[2];
    out[3] = tab[0][s[3] >> 24] ^ tab[1][(s[0] >> 16) & 255] ^ tab[2][(s[1] >> 8) & 255] ^
             tab[3][s[2] & 255] ^ k[3];
}

// The inverse round of the equivalent inverse cipher: output column c takes row r from input
// column c - r.
inline void DecryptRound(const uint32_t (&tab)[4][256], const uint32_t s[4], const uint32_t* k,
                         uint32_t out[4]) {
    out[0] = tab[0][s[0] >> 24] ^ tab[1][(s[3] >> 16) & 255] ^ tab[2][(s[2] >> 8) & 255] ^
             tab[3][s[1] & 255] ^ k[0];
    out[1] = tab[0][s[1] >> 24] ^ tab[1][(s[0] >> 16) & 255] ^ tab[2][(s[3] >> 8) & 255] ^
             tab[3][s[2] & 255] ^ k[1];
    out[2] = tab[0][s[2] >> 24] ^ tab[1][(s[1] >> 16) & 255] ^ tab[2][(s[0] >> 8) & 255] ^
             tab[3][s[3] & 255] ^ k[2];
    out[3] = tab[0][s[3] >> 24] ^ tab[1][(s[2] >> 16) & 255] ^ tab[2][(s[1] >> 8) & 255] ^
             tab[3][s[0] & 255] ^ k[3];
}

// The last round: S-box bytes only, no column mixing; `a1`..`a3` as in the rounds above.
void LastRound(const uint8_t box[256], const uint32_t in[4], const uint32_t* k, int a1, int a2, int a3,
               uint8_t out[16]) {
    // For decryption a1 to a3 are 3, 2, 1, so column 0 takes row 1 from column 3, row 2 from
    // column 2 and row 3 from column 1.
    for (int c = 0; c < 4; ++c) {
        uint32_t w = Word(box[in[c] >> 24], box[(in[(c + a1) & 3] >> 16) & 255],
                          box[(in[(c + a2) & 3] >> 8) & 255], box[in[(c + a3) & 3] & 255]);
        StoreBe32(w ^ k[c], out + 4 * c);
    }
}

void Encrypt(const Tables& t, const Schedule k, const uint8_t in[16], uint8_t out[16]) {
    uint32_t s[4], u[4];
    for (int c = 0; c < 4; ++c)
        s[c] = LoadBe32(in + 4 * c) ^ k[c];
    // Rounds 1 to 8 run in pairs that swap s and u, so no state is copied. Round 9 uses the round
    // key at word 36, and the last round uses round key 10 at word 40.
    for (int round = 1; round < 9; round += 2) {
        EncryptRound(t.encrypt, s, k + 4 * round, u);
        EncryptRound(t.encrypt, u, k + 4 * (round + 1), s);
    }
    EncryptRound(t.encrypt, s, k + 36, u);
    LastRound(t.sbox, u, k + 40, 1, 2, 3, out);
}

void Decrypt(const Tables& t, const Schedule k, const uint8_t in[16], uint8_t out[16]) {
    uint32_t s[4], u[4];
    for (int c = 0; c < 4; ++c)
        s[c] = LoadBe32(in + 4 * c) ^ k[c];
    // Same shape as Encrypt, but on the inverse schedule and decryption tables, whose round key i
    // is the encryption's round key 10 - i passed through InvMixColumns.
    for (int round = 1; round < 9; round += 2) {
        DecryptRound(t.decrypt, s, k + 4 * round, u);
        DecryptRound(t.decrypt, u, k + 4 * (round + 1), s);
    }
    DecryptRound(t.decrypt, s, k + 36, u);
    LastRound(t.inverseSbox, u, k + 40, 3, 2, 1, out);
}

void Xor16(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(a[i] ^ b[i]);
}

}  // namespace

void ExpandKey(const uint8_t key[16], uint8_t schedule[kScheduleSize]) {
    const Tables& t = T();
    memcpy(schedule, key, 16);
    uint8_t roundConstant = 1;
    // Words 4 to 43 are made four bytes at a time; each is the word before it xor the word four
    // back.
    for (size_t i = 16; i < kScheduleSize; i += 4) {
        uint8_t word[4];
        memcpy(word, schedule + i - 4, 4);
        // The first word of each round key is rotated, substituted and given the round constant.
        // The constant runs 1, 2, 4 and on to 0x80, then 0x1b and 0x36, over the ten round keys.
        if (i % 16 == 0) {
            uint8_t first = word[0];
            // Rotation and substitution happen in one step: byte 0 takes the S-box of byte 1, and
            // byte 3 that of the old byte 0.
            word[0] = uint8_t(t.sbox[word[1]] ^ roundConstant);
            word[1] = t.sbox[word[2]];
            word[2] = t.sbox[word[3]];
            word[3] = t.sbox[first];
            roundConstant = Times2(roundConstant);
        }
        for (int j = 0; j < 4; ++j)
            schedule[i + j] = uint8_t(schedule[i + j - 16] ^ word[j]);
    }
}

void InvertSchedule(const uint8_t encrypt[kScheduleSize], uint8_t decrypt[kScheduleSize]) {
    const Tables& t = T();
    for (int round = 0; round <= 10; ++round) {
        // Round keys go in reverse order: round key 10 goes first and round key 0 last, both
        // unchanged.
        const uint8_t* from = encrypt + 16 * (10 - round);
        uint8_t* to = decrypt + 16 * round;
        for (int c = 0; c < 4; ++c) {
            const uint8_t* b = from + 4 * c;
            // InvMixColumns of a column: the decryption tables undo an S-box they first apply.
            uint32_t w = round == 0 || round == 10
                             ? LoadBe32(b)
                             : t.decrypt[0][t.sbox[b[0]]] ^ t.decrypt[1][t.sbox[b[1]]] ^
                                   t.decrypt[2][t.sbox[b[2]]] ^ t.decrypt[3][t.sbox[b[3]]];
            StoreBe32(w, to + 4 * c);
        }
    }
}

void EncryptBlock(const uint8_t schedule[kScheduleSize], const uint8_t in[16], uint8_t out[16]) {
    Schedule k;
    LoadSchedule(schedule, k);
    Encrypt(T(), k, in, out);
}

void DecryptBlock(const uint8_t inverse[kScheduleSize], const uint8_t in[16], uint8_t out[16]) {
    Schedule k;
    LoadSchedule(inverse, k);
    Decrypt(T(), k, in, out);
}

void EcbEncrypt(const uint8_t schedule[kScheduleSize], const uint8_t* in, uint8_t* out, size_t blocks) {
    const Tables& t = T();
    Schedule k;
    LoadSchedule(schedule, k);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        uint8_t block[16];
        // Each block is copied first, so the input is read in full before out, which may be the
        // same buffer, is written.
        memcpy(block, in, 16);
        Encrypt(t, k, block, out);
    }
}

void CbcEncrypt(const uint8_t schedule[kScheduleSize], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                size_t blocks) {
    const Tables& t = T();
    Schedule k;
    LoadSchedule(schedule, k);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        uint8_t block[16];
        // The plain text is xored with the chain, which is the previous cipher text or the initial
        // vector.
        Xor16(block, in, chain);
        Encrypt(t, k, block, out);
        // chain ends as the last cipher text block, so the next call continues the run.
        memcpy(chain, out, 16);
    }
}

void CbcDecrypt(const uint8_t inverse[kScheduleSize], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                size_t blocks) {
    const Tables& t = T();
    Schedule k;
    LoadSchedule(inverse, k);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        uint8_t cipherText[16], block[16];
        // The cipher text is saved before out is written, since out may overwrite in, and the
        // saved block becomes the next chain.
        memcpy(cipherText, in, 16);
        Decrypt(t, k, cipherText, block);
        Xor16(out, block, chain);
        memcpy(chain, cipherText, 16);
    }
}

}  // namespace AesTables
