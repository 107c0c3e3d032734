// RC4 stream cipher, used only by the rules database's key derivation.
#pragma once

#include <cstddef>
#include <cstdint>

// Encrypts (or, the same thing, decrypts) `length` bytes of `data` in place with a fresh RC4
// key stream for `key`.
void Rc4Crypt(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length);
