// MD5 message digest (RFC 1321): 32-bit words, the 64 steps unrolled at compile time, whole
// blocks hashed straight from the caller's buffer.
#include "Md5.h"

#include <cstring>
#include <utility>

namespace {

// The additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Per-step left rotations, four for each of the four rounds.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Which message word each step adds: round r, step i reads word (kWordStart[r] + kWordStride[r] * i) % 16.
constexpr int kWordStart[4] = {0, 1, 5, 0};
constexpr int kWordStride[4] = {1, 5, 3, 7};

constexpr uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

uint32_t LoadLe32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, sizeof(v));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

void StoreLe32(uint32_t v, uint8_t* p) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, sizeof(v));
}

// The round functions, in the forms that need the fewest operations.
template <int Round>
inline uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) {
    if constexpr (Round == 0)
        return d ^ (b & (c ^ d));  // (b & c) | (~b & d)
    else if constexpr (Round == 1)
        return c ^ (d & (b ^ c));  // (b & d) | (c & ~d)
    else if constexpr (Round == 2)
        return b ^ c ^ d;
    else
        return c ^ (b | ~d);
}

// Step `Step` of 64. The four state words take turns as a, b, c, d, so no values are moved
// between steps: step i updates v[(4 - i % 4) % 4]. The sum of a, the word and the constant does
// not wait for the previous step's result.
template <int Step>
inline __attribute__((always_inline)) void DoStep(uint32_t v[4], const uint32_t x[16]) {
    constexpr int round = Step / 16, i = Step % 16;
    constexpr int a = (4 - Step % 4) % 4, b = (a + 1) % 4, c = (a + 2) % 4, d = (a + 3) % 4;
    constexpr int word = (kWordStart[round] + kWordStride[round] * i) % 16;
    v[a] = v[b] +
           RotateLeft(v[a] + x[word] + kSine[Step] + Mix<round>(v[b], v[c], v[d]), kShift[round][Step % 4]);
}

template <int... Steps>
inline __attribute__((always_inline)) void DoSteps(uint32_t v[4], const uint32_t x[16],
                                                   std::integer_sequence<int, Steps...>) {
    (DoStep<Steps>(v, x), ...);
}

// Two messages' steps taken in turn: the two chains are independent, so the processor overlaps them.
template <int... Steps>
inline __attribute__((always_inline)) void DoStepPairs(uint32_t v[4], const uint32_t x[16], uint32_t w[4],
                                                       const uint32_t y[16],
                                                       std::integer_sequence<int, Steps...>) {
    ((DoStep<Steps>(v, x), DoStep<Steps>(w, y)), ...);
}

constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// The message words of the one padded block of a message of at most Md5::kShortMessage bytes.
void PadShortMessage(const void* data, size_t length, uint32_t x[16]) {
    uint8_t block[64] = {};
    memcpy(block, data, length);
    block[length] = 0x80;
    uint64_t bits = uint64_t(length) * 8;
    StoreLe32(uint32_t(bits), block + 56);
    StoreLe32(uint32_t(bits >> 32), block + 60);
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLe32(block + 4 * i);
}

// Hashes `blocks` consecutive 64-byte blocks into `state`.
void Transform(uint32_t state[4], const uint8_t* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLe32(data + 4 * i);
        uint32_t v[4] = {state[0], state[1], state[2], state[3]};
        DoSteps(v, x, std::make_integer_sequence<int, 64>());
        for (int i = 0; i < 4; ++i)
            state[i] += v[i];
    }
}

}  // namespace

Md5::Md5() : state_{kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3]} {}

void Md5::Update(const void* data, size_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    length_ += length;
    if (filled_ > 0) {
        size_t take = sizeof(block_) - filled_;
        if (take > length) take = length;
        memcpy(block_ + filled_, in, take);
        filled_ += take;
        in += take;
        length -= take;
        if (filled_ < sizeof(block_)) return;
        Transform(state_, block_, 1);
        filled_ = 0;
    }
    size_t whole = length / sizeof(block_);
    Transform(state_, in, whole);
    in += whole * sizeof(block_);
    length -= whole * sizeof(block_);
    if (length > 0) memcpy(block_, in, length);
    filled_ = length;
}

void Md5::Final(uint8_t digest[kDigestSize]) {
    const size_t kLengthAt = sizeof(block_) - 8;
    block_[filled_++] = 0x80;
    if (filled_ > kLengthAt) {
        memset(block_ + filled_, 0, sizeof(block_) - filled_);
        Transform(state_, block_, 1);
        filled_ = 0;
    }
    memset(block_ + filled_, 0, kLengthAt - filled_);
    uint64_t bits = length_ * 8;
    StoreLe32(uint32_t(bits), block_ + kLengthAt);
    StoreLe32(uint32_t(bits >> 32), block_ + kLengthAt + 4);
    Transform(state_, block_, 1);
    for (int i = 0; i < 4; ++i)
        StoreLe32(state_[i], digest + 4 * i);
}

void Md5::Digest(const void* data, size_t length, uint8_t digest[kDigestSize]) {
    Md5 md5;
    md5.Update(data, length);
    md5.Final(digest);
}

void Md5::DigestPair(const void* first, size_t firstLength, uint8_t firstDigest[kDigestSize],
                     const void* second, size_t secondLength, uint8_t secondDigest[kDigestSize]) {
    if (firstLength > kShortMessage || secondLength > kShortMessage) {
        Digest(first, firstLength, firstDigest);
        Digest(second, secondLength, secondDigest);
        return;
    }
    uint32_t x[16], y[16];
    PadShortMessage(first, firstLength, x);
    PadShortMessage(second, secondLength, y);
    uint32_t v[4], w[4];
    memcpy(v, kInitialState, sizeof(v));
    memcpy(w, kInitialState, sizeof(w));
    DoStepPairs(v, x, w, y, std::make_integer_sequence<int, 64>());
    for (int i = 0; i < 4; ++i) {
        StoreLe32(v[i] + kInitialState[i], firstDigest + 4 * i);
        StoreLe32(w[i] + kInitialState[i], secondDigest + 4 * i);
    }
}
