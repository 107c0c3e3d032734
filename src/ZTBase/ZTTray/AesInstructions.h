// AES-128 on the processor's AES instructions, for processors that have them (see Available).
// Compiled for those instructions function by function, so the rest of the program needs no
// special compiler flags; nothing here may be called when Available() is false.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AesInstructions {

// Whether this processor has the AES instructions, and SSSE3 beside them (checked once).
bool Available();

// The same schedules as AesTables (standard byte order; the equivalent inverse cipher's for
// decryption), so either path can use a schedule made by the other. The decryption schedule,
// when `inverse` is not null, is made from the round keys as they are made, in the same pass.
void ExpandKeys(const uint8_t key[16], uint8_t schedule[176], uint8_t* inverse);

void EncryptBlock(const uint8_t schedule[176], const uint8_t in[16], uint8_t out[16]);
void DecryptBlock(const uint8_t inverse[176], const uint8_t in[16], uint8_t out[16]);

// ECB encryption of `blocks` whole blocks (`in` and `out` may be the same), eight at a time.
void EcbEncrypt(const uint8_t schedule[176], const uint8_t* in, uint8_t* out, size_t blocks);

// CBC over `blocks` whole blocks as in AesTables; decryption works on eight blocks at a time.
void CbcEncrypt(const uint8_t schedule[176], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                size_t blocks);
void CbcDecrypt(const uint8_t inverse[176], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                size_t blocks);

}  // namespace AesInstructions
