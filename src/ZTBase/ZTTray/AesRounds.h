// AES-128 on the processor's AES instructions as inline pieces (key expansion, rounds, CBC
// decryption eight blocks at a time): shared by AesInstructions and by the page codec, whose
// decryption keeps a page's key, round keys and initial vector in registers from its digests on.
// Every piece carries the target attribute; none may run unless AesInstructions::Available().
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

// SSSE3 gives the byte shuffle that rotates the key expansion's words; every processor with the
// AES instructions has it (AesInstructions::Available checks both). A 32-bit Windows caller may
// hand over a stack aligned to 4 bytes only; the 128-bit values spilled here need 16.
#if defined(__i386__)
#define ZT_AES_TARGET __attribute__((target("aes,ssse3"), force_align_arg_pointer))
#else
#define ZT_AES_TARGET __attribute__((target("aes,ssse3")))
#endif
#define ZT_AES_INLINE ZT_AES_TARGET inline __attribute__((always_inline))

namespace aes_rounds {

ZT_AES_INLINE __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
ZT_AES_INLINE void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The equivalent inverse cipher's round keys from the cipher's.
ZT_AES_INLINE void InvertKeys(const __m128i k[11], __m128i inverse[11]) {
    inverse[0] = k[10];
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        inverse[round] = _mm_aesimc_si128(k[10 - round]);
    inverse[10] = k[0];
}

// Round keys held as values, so that the compiler keeps what fits in registers.
struct Keys {
    __m128i k[11];
};

ZT_AES_INLINE Keys LoadKeys(const uint8_t* schedule) {
    Keys keys;
#pragma GCC unroll 11
    for (int i = 0; i < 11; ++i)
        keys.k[i] = Load(schedule + 16 * i);
    return keys;
}

ZT_AES_INLINE __m128i Encrypt(const Keys& keys, __m128i b) {
    b = _mm_xor_si128(b, keys.k[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        b = _mm_aesenc_si128(b, keys.k[round]);
    return _mm_aesenclast_si128(b, keys.k[10]);
}

ZT_AES_INLINE __m128i Decrypt(const Keys& keys, __m128i b) {
    b = _mm_xor_si128(b, keys.k[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        b = _mm_aesdec_si128(b, keys.k[round]);
    return _mm_aesdeclast_si128(b, keys.k[10]);
}

// The rounds of one direction: the round and last-round instructions.
struct EncryptRounds {
    static ZT_AES_INLINE __m128i Round(__m128i b, __m128i key) { return _mm_aesenc_si128(b, key); }
    static ZT_AES_INLINE __m128i Last(__m128i b, __m128i key) { return _mm_aesenclast_si128(b, key); }
};
struct DecryptRounds {
    static ZT_AES_INLINE __m128i Round(__m128i b, __m128i key) { return _mm_aesdec_si128(b, key); }
    static ZT_AES_INLINE __m128i Last(__m128i b, __m128i key) { return _mm_aesdeclast_si128(b, key); }
};

// Eight independent blocks through one direction's rounds together, so the instructions overlap.
// The loops are unrolled so that the blocks stay in registers.
template <class Rounds>
ZT_AES_INLINE void Rounds8(const Keys& keys, __m128i b[8]) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_xor_si128(b[i], keys.k[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            b[i] = Rounds::Round(b[i], keys.k[round]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        b[i] = Rounds::Last(b[i], keys.k[10]);
}

ZT_AES_INLINE void Encrypt8(const Keys& keys, __m128i b[8]) {
    Rounds8<EncryptRounds>(keys, b);
}
ZT_AES_INLINE void Decrypt8(const Keys& keys, __m128i b[8]) {
    Rounds8<DecryptRounds>(keys, b);
}

// CBC decryption of eight blocks from `in` to `out` (they may be the same) under the inverse
// round keys; `last` is the cipher text before them, and becomes their last block.
ZT_AES_INLINE void CbcDecrypt8(const Keys& keys, __m128i& last, const uint8_t* in, uint8_t* out) {
    __m128i plain[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        plain[i] = Load(in + 16 * i);
    Decrypt8(keys, plain);
    // Each block is chained with the cipher text before it, read before any output is stored
    // (the output may overwrite the input).
    plain[0] = _mm_xor_si128(plain[0], last);
#pragma GCC unroll 7
    for (int i = 1; i < 8; ++i)
        plain[i] = _mm_xor_si128(plain[i], Load(in + 16 * (i - 1)));
    last = Load(in + 16 * 7);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        Store(out + 16 * i, plain[i]);
}

// CBC decryption of `blocks` blocks from `in` to `out` (they may be the same) under the inverse
// round keys, eight at a time and then one at a time; `last` is the cipher text before them (the
// initial vector at the start of a run), and becomes their last block.
ZT_AES_INLINE void CbcDecrypt(const Keys& keys, __m128i& last, const uint8_t* in, uint8_t* out, size_t blocks) {
    for (size_t group = 0; group < blocks / 8; ++group, in += 128, out += 128)
        CbcDecrypt8(keys, last, in, out);
    for (size_t b = 0; b < blocks % 8; ++b, in += 16, out += 16) {
        __m128i cipherText = Load(in);
        Store(out, _mm_xor_si128(Decrypt(keys, cipherText), last));
        last = cipherText;
    }
}

// The four little-endian words `w` as one value, made in registers: a value read as a whole
// from memory just written a word at a time would wait for the four stores to reach the cache.
ZT_AES_INLINE __m128i Words(const uint32_t w[4]) {
    return _mm_set_epi32(int(w[3]), int(w[2]), int(w[1]), int(w[0]));
}

// The expansion's word rotation (bytes 1, 2, 3, 0 of a word) taken `n` times, modulo 4.
constexpr uint32_t RotateWord(uint32_t w, int n) {
    n = (n % 4 + 4) % 4;
    return n == 0 ? w : (w >> (8 * n)) | (w << (32 - 8 * n));
}

// The same in every word of `v`.
template <int N>
ZT_AES_INLINE __m128i RotateWords(__m128i v) {
    constexpr char n = char((N % 4 + 4) % 4);
    if constexpr (n == 0) {
        return v;
    } else {
        return _mm_shuffle_epi8(v, _mm_setr_epi8(n, (n + 1) % 4, (n + 2) % 4, (n + 3) % 4, 4 + n, 4 + (n + 1) % 4,
                                                 4 + (n + 2) % 4, 4 + (n + 3) % 4, 8 + n, 8 + (n + 1) % 4,
                                                 8 + (n + 2) % 4, 8 + (n + 3) % 4, 12 + n, 12 + (n + 1) % 4,
                                                 12 + (n + 2) % 4, 12 + (n + 3) % 4));
    }
}

// The words of `v` that bit i of `Lanes` picks (bit 0: word 0), the others zero.
template <int Lanes>
ZT_AES_INLINE __m128i PickWords(__m128i v) {
    return _mm_and_si128(v, _mm_setr_epi32(Lanes & 1 ? -1 : 0, Lanes & 2 ? -1 : 0, Lanes & 4 ? -1 : 0,
                                           Lanes & 8 ? -1 : 0));
}

inline constexpr uint32_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// The key expansion as a chain of word 3 of each round key, u[I] for round key I (held in all
// four words of a value, at index I + 3). Word 3 of round key I + 1 is the rotated substitution
// of u[I], xor the round constant, xor all four words of round key I, which are u[I - 3]
// (extending the sequence back with u[-1] = w2 ^ w3, u[-2] = w1 ^ w3 and u[-3] = w0 ^ w1 ^ w2
// ^ w3 of the key). Every other word of a round key is an xor of its u and the three before:
//   round key I = (u[I] ^ u[I-1] ^ u[I-2] ^ u[I-3], u[I] ^ u[I-2], u[I] ^ u[I-1], u[I]),
// so the round keys are made beside the chain, not after one another. The chain itself is kept
// as z[I], u[I] rotated back I + 2 times: the rotations then cancel against those of u[I - 3],
// and z[I + 1] is one AESENCLAST of z[I] (its row shift moves nothing when all four words are
// the same) with z[I - 3] xor a rotated round constant as the round key.
struct KeyChain {
    __m128i z[10];
    __m128i x[10];  // what z[I]'s substitution is xored with
    __m128i u[13];
};

// u[I - 3] for I = 0 to 2, from the key's words, and x[I] from it.
template <int I>
ZT_AES_INLINE void BackWord(KeyChain& c, uint32_t word) {
    c.u[I] = _mm_set1_epi32(int(word));
    c.x[I] = _mm_set1_epi32(int(RotateWord(word ^ kRoundConstants[I], -(I + 3))));
}

template <int I>
ZT_AES_INLINE __m128i RoundKeyBeside(const KeyChain& c, __m128i u) {
    return _mm_xor_si128(_mm_xor_si128(u, PickWords<0b0101>(c.u[I + 2])),
                         _mm_xor_si128(PickWords<0b0011>(c.u[I + 1]), PickWords<0b0001>(c.u[I])));
}

// z[I + 1], u[I + 1] and round key I + 1 from z[I].
template <int I>
ZT_AES_INLINE void ChainRound(KeyChain& c, __m128i k[11]) {
    if constexpr (I >= 3)
        c.x[I] = _mm_xor_si128(c.z[I - 3], _mm_set1_epi32(int(RotateWord(kRoundConstants[I], -(I + 3)))));
    if constexpr (I > 0) c.z[I + 1] = _mm_aesenclast_si128(c.z[I], c.x[I]);
    c.u[I + 4] = RotateWords<I + 3>(c.z[I + 1]);
    k[I + 1] = RoundKeyBeside<I + 1>(c, c.u[I + 4]);
}

template <int... I>
ZT_AES_INLINE void ChainRounds(KeyChain& c, __m128i k[11], std::integer_sequence<int, I...>) {
    (ChainRound<I>(c, k), ...);
}

// The eleven round keys of the key with the (little-endian) words w0-w3, with the chain that
// the last one waits for as short as it can be: one AESENCLAST a round, and word 1 (which the
// page key's digest makes last) entering by an xor after the first substitution.
ZT_AES_INLINE void ExpandKeyWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3, __m128i k[11]) {
    // Kept as four integers: made into one vector first, they would wait for the last of them.
    __asm__("" : "+r"(w0), "+r"(w1), "+r"(w2), "+r"(w3));
    KeyChain c;
    BackWord<0>(c, w0 ^ w1 ^ w2 ^ w3);
    BackWord<1>(c, w1 ^ w3);
    BackWord<2>(c, w2 ^ w3);
    c.u[3] = _mm_set1_epi32(int(w3));
    c.z[0] = _mm_set1_epi32(int(RotateWord(w3, -2)));
    // The first substitution waits for word 3 only: x[0], which holds word 1, is xored after it.
    c.z[1] = _mm_xor_si128(_mm_aesenclast_si128(c.z[0], _mm_setzero_si128()), c.x[0]);
    k[0] = _mm_set_epi32(int(w3), int(w2), int(w1), int(w0));
    ChainRounds(c, k, std::make_integer_sequence<int, 9>());
    // Round key 10 from z[9] by one AESENCLAST (u[10] needs no rotation), with the words that
    // wait for u[9] added after it.
    c.x[9] = _mm_xor_si128(c.z[6], _mm_set1_epi32(int(RotateWord(kRoundConstants[9], -12))));
    __m128i early = _mm_xor_si128(PickWords<0b0011>(c.u[11]), PickWords<0b0001>(c.u[10]));
    k[10] = _mm_xor_si128(_mm_aesenclast_si128(c.z[9], _mm_xor_si128(c.x[9], early)), PickWords<0b0101>(c.u[12]));
}

// The equivalent inverse cipher's round keys of the key with the words `w`, made in registers.
ZT_AES_INLINE Keys DecryptionKeys(const uint32_t w[4]) {
    __m128i k[11];
    ExpandKeyWords(w[0], w[1], w[2], w[3], k);
    Keys keys;
    InvertKeys(k, keys.k);
    return keys;
}

}  // namespace aes_rounds
