// AES-128 on 32-bit lookup tables (four round tables per direction, built once from the field
// arithmetic): the cipher's path on processors without AES instructions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AesTables {

constexpr size_t kScheduleSize = 176;  // eleven 16-byte round keys, in the standard byte order

// The encryption key schedule of a 16-byte key.
void ExpandKey(const uint8_t key[16], uint8_t schedule[kScheduleSize]);
// The decryption schedule of the equivalent inverse cipher: the rounds reversed, the inner ones
// through InvMixColumns.
void InvertSchedule(const uint8_t encrypt[kScheduleSize], uint8_t decrypt[kScheduleSize]);

void EncryptBlock(const uint8_t schedule[kScheduleSize], const uint8_t in[16], uint8_t out[16]);
void DecryptBlock(const uint8_t inverse[kScheduleSize], const uint8_t in[16], uint8_t out[16]);

// ECB encryption of `blocks` whole blocks; `in` and `out` may be the same buffer.
void EcbEncrypt(const uint8_t schedule[kScheduleSize], const uint8_t* in, uint8_t* out, size_t blocks);

// CBC over `blocks` whole blocks; `chain` holds the initial vector and is left holding the next.
// `in` and `out` may be the same buffer.
void CbcEncrypt(const uint8_t schedule[kScheduleSize], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                size_t blocks);
void CbcDecrypt(const uint8_t inverse[kScheduleSize], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                size_t blocks);

}  // namespace AesTables
