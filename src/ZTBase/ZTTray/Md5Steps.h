// The 64 steps of MD5 (RFC 1321) over one 64-byte block, as inline templates with their
// constants: shared by Md5 (messages of any length) and Md5Fixed (a message whose length, and so
// its padding, is known when compiling).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace md5 {

// The additive constants: floor(abs(sin(i + 1)) * 2^32).
inline constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Per-step left rotations, four for each of the four rounds.
inline constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Which message word each step adds: round r, step i reads word (kWordStart[r] + kWordStride[r] * i) % 16.
inline constexpr int kWordStart[4] = {0, 1, 5, 0};
inline constexpr int kWordStride[4] = {1, 5, 3, 7};

inline constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

constexpr uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline uint32_t LoadLe32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, sizeof(v));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void StoreLe32(uint32_t v, uint8_t* p) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, sizeof(v));
}

// The round functions, split into the part that waits for b (the word the step before made) and
// the part that does not, which is added beforehand: each step's chain from b to its result is
// then as short as it can be. The second round's two parts never share a set bit, so adding
// them is the same as or-ing them.
template <int Round>
inline uint32_t MixEarly(uint32_t c, uint32_t d) {
    if constexpr (Round == 1)
        return c & ~d;
    else
        return 0;
}

template <int Round>
inline uint32_t MixLate(uint32_t b, uint32_t c, uint32_t d) {
    if constexpr (Round == 0)
        return d ^ (b & (c ^ d));  // (b & c) | (~b & d)
    else if constexpr (Round == 1)
        return b & d;  // (b & d) | (c & ~d), with c & ~d added beforehand
    else if constexpr (Round == 2)
        return b ^ (c ^ d);
    else
        return c ^ (b | ~d);
}

// A step of round `Round` at place `Place` (0-3) of its group of four, adding `addend` (the
// step's message word plus its constant). The four state words take turns as a, b, c, d, so no
// values are moved between steps: the step at place p updates v[(4 - p) % 4].
template <int Round, int Place>
inline __attribute__((always_inline)) void Step(uint32_t v[4], uint32_t addend) {
    constexpr int a = (4 - Place) % 4, b = (a + 1) % 4, c = (a + 2) % 4, d = (a + 3) % 4;
    uint32_t early = v[a] + addend + MixEarly<Round>(v[c], v[d]);
    // Keeps the compiler from folding the late part into the early sum as one three-part address
    // computation, which takes a cycle longer on the chain from b.
    __asm__("" : "+r"(early));
    v[a] = v[b] + RotateLeft(early + MixLate<Round>(v[b], v[c], v[d]), kShift[Round][Place]);
}

// The message word that step `s` of 64 adds.
constexpr int WordOfStep(int s) {
    return (kWordStart[s / 16] + kWordStride[s / 16] * (s % 16)) % 16;
}

// Step `S` of 64.
template <int S>
inline __attribute__((always_inline)) void FixedStep(uint32_t v[4], const uint32_t x[16]) {
    Step<S / 16, S % 4>(v, x[WordOfStep(S)] + kSine[S]);
}

template <int... S>
inline __attribute__((always_inline)) void FixedSteps(uint32_t v[4], const uint32_t x[16],
                                                      std::integer_sequence<int, S...>) {
    (FixedStep<S>(v, x), ...);
}

// Two blocks' steps taken in turn: the two chains are independent, so the processor overlaps them.
template <int... S>
inline __attribute__((always_inline)) void FixedStepPairs(uint32_t v[4], const uint32_t x[16], uint32_t w[4],
                                                          const uint32_t y[16],
                                                          std::integer_sequence<int, S...>) {
    ((FixedStep<S>(v, x), FixedStep<S>(w, y)), ...);
}

// All 64 steps of one block.
inline __attribute__((always_inline)) void AllSteps(uint32_t v[4], const uint32_t x[16]) {
    FixedSteps(v, x, std::make_integer_sequence<int, 64>());
}

// The message words of the one padded block of a message of at most 55 bytes, made
// word by word (a word read back from bytes stored one at a time would wait for them).
inline void PadShortMessage(const void* data, size_t length, uint32_t x[16]) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t whole = length / 4;
    for (size_t i = 0; i < whole; ++i)
        x[i] = LoadLe32(in + 4 * i);
    uint32_t last = 0x80u << (8 * (length % 4));
    for (size_t i = 4 * whole; i < length; ++i)
        last |= uint32_t(in[i]) << (8 * (i % 4));
    x[whole] = last;
    for (size_t i = whole + 1; i < 14; ++i)
        x[i] = 0;
    uint64_t bits = uint64_t(length) * 8;
    x[14] = uint32_t(bits);
    x[15] = uint32_t(bits >> 32);
}

// The digest's words from the state after the 64 steps, each an integer of its own: the four
// additions made as one vector would wait for the last word, and a caller that uses a word as
// soon as it is made would then take it back out of the vector.
inline __attribute__((always_inline)) void DigestWords(const uint32_t v[4], uint32_t words[4]) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        words[i] = v[i] + kInitialState[i];
        __asm__("" : "+r"(words[i]));
    }
}

inline void StoreDigest(const uint32_t v[4], uint8_t digest[16]) {
    for (int i = 0; i < 4; ++i)
        StoreLe32(v[i] + kInitialState[i], digest + 4 * i);
}

}  // namespace md5
