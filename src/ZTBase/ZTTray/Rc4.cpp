// RC4 stream cipher.
#include "Rc4.h"

#include <utility>

void Rc4Crypt(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length) {
    // An empty key leaves the data unchanged.
    if (keyLength == 0) return;
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    uint8_t j = 0;
    // Key scheduling: the key bytes, repeated cyclically, permute the 256-entry state.
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + s[i] + key[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    uint8_t i = 0;
    j = 0;
    // Each data byte is XORed with the next byte of the key stream.
    for (size_t n = 0; n < length; ++n) {
        i = uint8_t(i + 1);
        j = uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        data[n] ^= s[uint8_t(s[i] + s[j])];
    }
}
