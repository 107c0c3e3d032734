// AES-128 on the processor's AES instructions (see AesInstructions.h). Every function that uses
// them carries the target attribute; the file itself is built like the rest of the program.
#include "AesInstructions.h"

#include <cpuid.h>

#include <cstring>

#include "AesRounds.h"

namespace AesInstructions {

using namespace aes_rounds;

namespace {

bool DetectInstructions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // CPUID leaf 1 reports AES and SSSE3 in ECX and SSE2 in EDX; a processor without that leaf
    // counts as lacking them.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_AES) != 0 && (ecx & bit_SSSE3) != 0 && (edx & bit_SSE2) != 0;
}

}  // namespace

bool Available() {
    // Detection runs on the first call only; the static's initialisation runs once even under
    // concurrent first calls.
    static const bool available = DetectInstructions();
    return available;
}

ZT_AES_TARGET void ExpandKeys(const uint8_t key[16], uint8_t schedule[176], uint8_t* inverse) {
    uint32_t w[4];  // the key's little-endian words
    // memcpy reads the key as four native-order words, little-endian on x86, which is the order
    // ExpandKeyWords takes.
    memcpy(w, key, sizeof(w));
    __m128i k[11];
    ExpandKeyWords(w[0], w[1], w[2], w[3], k);
#pragma GCC unroll 11
    for (int round = 0; round < 11; ++round)
        Store(schedule + 16 * round, k[round]);
    // A null inverse, as for CBC encryption or CFB-1, skips the decryption schedule.
    if (!inverse) return;
    __m128i inverted[11];
    InvertKeys(k, inverted);
#pragma GCC unroll 11
    for (int round = 0; round < 11; ++round)
        Store(inverse + 16 * round, inverted[round]);
}

ZT_AES_TARGET void EncryptBlock(const uint8_t schedule[176], const uint8_t in[16], uint8_t out[16]) {
    Store(out, Encrypt(LoadKeys(schedule), Load(in)));
}

ZT_AES_TARGET void DecryptBlock(const uint8_t inverse[176], const uint8_t in[16], uint8_t out[16]) {
    Store(out, Decrypt(LoadKeys(inverse), Load(in)));
}

ZT_AES_TARGET void EcbEncrypt(const uint8_t schedule[176], const uint8_t* in, uint8_t* out, size_t blocks) {
    const Keys keys = LoadKeys(schedule);
    // Eight blocks a group, then the rest singly: 19 blocks make 2 groups of 128 bytes and then 3
    // single blocks, with the pointers already advanced past the groups.
    for (size_t group = 0; group < blocks / 8; ++group, in += 128, out += 128) {
        __m128i b[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            b[i] = Load(in + 16 * i);
        Encrypt8(keys, b);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            Store(out + 16 * i, b[i]);
    }
    for (size_t b = 0; b < blocks % 8; ++b, in += 16, out += 16)
        Store(out, Encrypt(keys, Load(in)));
}

ZT_AES_TARGET void CbcEncrypt(const uint8_t schedule[176], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                              size_t blocks) {
    const Keys keys = LoadKeys(schedule);
    // Each block needs the previous cipher text, so CBC encryption stays one block at a time;
    // `last` starts as the chain.
    __m128i last = Load(chain);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        last = Encrypt(keys, _mm_xor_si128(Load(in), last));
        Store(out, last);
    }
    // The last cipher text is written back to chain so that the next call continues the run.
    Store(chain, last);
}

ZT_AES_TARGET void CbcDecrypt(const uint8_t inverse[176], uint8_t chain[16], const uint8_t* in, uint8_t* out,
                              size_t blocks) {
    __m128i last = Load(chain);
    // Decryption's blocks do not depend on each other's output, so the shared routine runs them
    // eight at a time.
    aes_rounds::CbcDecrypt(LoadKeys(inverse), last, in, out, blocks);
    Store(chain, last);
}

}  // namespace AesInstructions
