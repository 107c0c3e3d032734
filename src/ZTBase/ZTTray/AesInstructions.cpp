// AES-128 on the processor's AES instructions (see AesInstructions.h). Every function that uses
// them carries the target attribute; the file itself is built like the rest of the program.
#include "AesInstructions.h"

#include <cpuid.h>
#include <immintrin.h>

// A 32-bit Windows caller may hand over a stack aligned to 4 bytes only; the 128-bit values
// spilled here need 16.
#if defined(__i386__)
#define ZT_AES_TARGET __attribute__((target("aes,sse2"), force_align_arg_pointer))
#else
#define ZT_AES_TARGET __attribute__((target("aes,sse2")))
#endif

namespace AesInstructions {

namespace {

bool DetectInstructions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_AES) != 0 && (edx & bit_SSE2) != 0;
}

ZT_AES_TARGET inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
ZT_AES_TARGET inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The next round key from the previous one and the key-generation assist of it. The previous
// key's words are xored into each other in two shifts (w0, w0^w1, w0^w1^w2, ...), which takes
// no longer than the assist, so each round key waits only for the assist and one xor.
ZT_AES_TARGET inline __m128i NextRoundKey(__m128i key, __m128i assist) {
    assist = _mm_shuffle_epi32(assist, 0xff);
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
    // Keeps the compiler from xoring the assist in before the key's own words.
    __asm__("" : "+x"(key));
    return _mm_xor_si128(key, assist);
}

struct Keys {
    __m128i k[11];

    ZT_AES_TARGET explicit Keys(const uint8_t* schedule) {
#pragma GCC unroll 11
        for (int i = 0; i < 11; ++i)
            k[i] = Load(schedule + 16 * i);
    }
};

ZT_AES_TARGET inline __m128i Encrypt(const Keys& keys, __m128i b) {
    b = _mm_xor_si128(b, keys.k[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        b = _mm_aesenc_si128(b, keys.k[round]);
    return _mm_aesenclast_si128(b, keys.k[10]);
}

ZT_AES_TARGET inline __m128i Decrypt(const Keys& keys, __m128i b) {
    b = _mm_xor_si128(b, keys.k[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        b = _mm_aesdec_si128(b, keys.k[round]);
    return _mm_aesdeclast_si128(b, keys.k[10]);
}

// Eight independent blocks through the decryption rounds together, so the instructions overlap.
// The loops are unrolled so that the blocks stay in registers.
ZT_AES_TARGET inline void Decrypt8(const Keys& keys, __m128i b[8]) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_xor_si128(b[i], keys.k[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            b[i] = _mm_aesdec_si128(b[i], keys.k[round]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_aesdeclast_si128(b[i], keys.k[10]);
}

}  // namespace

bool Available() {
    static const bool available = DetectInstructions();
    return available;
}

ZT_AES_TARGET void ExpandKeys(const uint8_t key[16], uint8_t schedule[176], uint8_t* inverse) {
    __m128i k[11];
    k[0] = Load(key);
    // The round constant is an immediate operand: one line per round.
    k[1] = NextRoundKey(k[0], _mm_aeskeygenassist_si128(k[0], 0x01));
    k[2] = NextRoundKey(k[1], _mm_aeskeygenassist_si128(k[1], 0x02));
    k[3] = NextRoundKey(k[2], _mm_aeskeygenassist_si128(k[2], 0x04));
    k[4] = NextRoundKey(k[3], _mm_aeskeygenassist_si128(k[3], 0x08));
    k[5] = NextRoundKey(k[4], _mm_aeskeygenassist_si128(k[4], 0x10));
    k[6] = NextRoundKey(k[5], _mm_aeskeygenassist_si128(k[5], 0x20));
    k[7] = NextRoundKey(k[6], _mm_aeskeygenassist_si128(k[6], 0x40));
    k[8] = NextRoundKey(k[7], _mm_aeskeygenassist_si128(k[7], 0x80));
    k[9] = NextRoundKey(k[8], _mm_aeskeygenassist_si128(k[8], 0x1b));
    k[10] = NextRoundKey(k[9], _mm_aeskeygenassist_si128(k[9], 0x36));
#pragma GCC unroll 11
    for (int round = 0; round < 11; ++round)
        Store(schedule + 16 * round, k[round]);
    if (!inverse) return;
    Store(inverse, k[10]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        Store(inverse + 16 * round, _mm_aesimc_si128(k[10 - round]));
    Store(inverse + 160, k[0]);
}

ZT_AES_TARGET void EncryptBlock(const uint8_t schedule[176], const uint8_t in[16], uint8_t out[16]) {
    Store(out, Encrypt(Keys(schedule), Load(in)));
}

ZT_AES_TARGET void DecryptBlock(const uint8_t inverse[176], const uint8_t in[16], uint8_t out[16]) {
    Store(out, Decrypt(Keys(inverse), Load(in)));
}

ZT_AES_TARGET void CbcEncrypt(const uint8_t schedule[176], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                              size_t blocks) {
    const Keys keys(schedule);
    __m128i last = Load(chain);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        last = Encrypt(keys, _mm_xor_si128(Load(in), last));
        Store(out, last);
    }
    Store(chain, last);
}

ZT_AES_TARGET void CbcDecrypt(const uint8_t inverse[176], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                              size_t blocks) {
    const Keys keys(inverse);
    __m128i last = Load(chain);
    size_t b = 0;
    for (; b + 8 <= blocks; b += 8, in += 128, out += 128) {
        __m128i plain[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            plain[i] = Load(in + 16 * i);
        Decrypt8(keys, plain);
        // Each block is chained with the cipher text before it, read before any output is
        // stored (the output may overwrite the input).
        plain[0] = _mm_xor_si128(plain[0], last);
#pragma GCC unroll 7
        for (int i = 1; i < 8; ++i)
            plain[i] = _mm_xor_si128(plain[i], Load(in + 16 * (i - 1)));
        last = Load(in + 16 * 7);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            Store(out + 16 * i, plain[i]);
    }
    for (; b < blocks; ++b, in += 16, out += 16) {
        __m128i cipherText = Load(in);
        Store(out, _mm_xor_si128(Decrypt(keys, cipherText), last));
        last = cipherText;
    }
    Store(chain, last);
}

}  // namespace AesInstructions
