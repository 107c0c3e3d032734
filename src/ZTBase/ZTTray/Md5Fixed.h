// The MD5 digest of a message whose length is known when compiling (whole words, at most 52
// bytes, so that its padding fits in its one block): the padding words are constants that the
// compiler folds into the steps. A page's key and initial vector are such digests, of 24 and 16
// bytes, and are hashed side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Md5Steps.h"

template <size_t Length>
class Md5Fixed {
    static_assert(Length % 4 == 0 && Length <= 52, "whole words, with the padding in the same block");

public:
    explicit Md5Fixed(const uint8_t data[Length]) {
        for (size_t i = 0; i < kWords; ++i)
            x_[i] = md5::LoadLe32(data + 4 * i);
        Pad();
    }

    // The message as its little-endian words.
    explicit Md5Fixed(const uint32_t words[Length / 4]) {
        for (size_t i = 0; i < kWords; ++i)
            x_[i] = words[i];
        Pad();
    }

    inline __attribute__((always_inline)) void Digest(uint8_t digest[16]) const {
        uint32_t v[4];
        memcpy(v, md5::kInitialState, sizeof(v));
        md5::AllSteps(v, x_);
        md5::StoreDigest(v, digest);
    }

    // This message's digest and `other`'s as four little-endian words each (for a caller that
    // keeps them in registers), their steps taken in turn: the two chains of dependent steps are
    // independent of each other, so the processor overlaps them.
    template <size_t OtherLength>
    inline __attribute__((always_inline)) void DigestWordsWith(const Md5Fixed<OtherLength>& other, uint32_t words[4],
                                                               uint32_t otherWords[4]) const {
        uint32_t v[4], w[4];
        memcpy(v, md5::kInitialState, sizeof(v));
        memcpy(w, md5::kInitialState, sizeof(w));
        md5::FixedStepPairs(v, x_, w, other.x_, std::make_integer_sequence<int, 64>());
        md5::DigestWords(v, words);
        md5::DigestWords(w, otherWords);
    }

    // The same as bytes.
    template <size_t OtherLength>
    inline __attribute__((always_inline)) void DigestWith(const Md5Fixed<OtherLength>& other,
                                                          uint8_t digest[16], uint8_t otherDigest[16]) const {
        uint32_t words[4], otherWords[4];
        DigestWordsWith(other, words, otherWords);
        for (int i = 0; i < 4; ++i) {
            md5::StoreLe32(words[i], digest + 4 * i);
            md5::StoreLe32(otherWords[i], otherDigest + 4 * i);
        }
    }

private:
    template <size_t>
    friend class Md5Fixed;

    static constexpr size_t kWords = Length / 4;

    // The padding after the message's words, and its length in bits.
    void Pad() {
        x_[kWords] = 0x80;
        for (size_t i = kWords + 1; i < 14; ++i)
            x_[i] = 0;
        x_[14] = uint32_t(Length * 8);
        x_[15] = 0;
    }

    uint32_t x_[16];  // the padded block
};
