// The rules database's page encryption scheme (see PageCipher.h).
#include "PageCipher.h"

#include <cstring>

#include "AesCipher.h"
#include "AesRounds.h"
#include "Md5.h"
#include "Md5Fixed.h"
#include "Rc4.h"

namespace {

// The password padding string of PDF's standard security handler.
const uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
const uint8_t kSalt[4] = {'s', 'A', 'l', 'T'};
const char kSqliteMagic[16] = "SQLite format 3";

// One store of the whole word: the digests read their message a word at a time, and a word
// read back from four byte stores would wait for them to reach the cache.
void StoreLe32(uint32_t v, uint8_t* p) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, sizeof(v));
}

// digest := MD5(digest), `rounds` times.
void RehashDigest(uint8_t digest[16], int rounds) {
    for (int i = 0; i < rounds; ++i)
        Md5::Digest(digest, 16, digest);
}

// What the page key's digest is taken over: the database key, the page number, the salt.
void PageKeyInput(const uint8_t key[PageCipher::kKeySize], uint32_t page,
                  uint8_t input[PageCipher::kKeySize + 8]) {
    memcpy(input, key, PageCipher::kKeySize);
    StoreLe32(page, input + PageCipher::kKeySize);
    memcpy(input + PageCipher::kKeySize + 4, kSalt, sizeof(kSalt));
}

// x mod 2147483399, by folding twice: 2^31 = 2147483399 + 249.
uint32_t ModGenerator(uint64_t x) {
    const uint64_t kModulus = 2147483399;
    x = (x >> 31) * 249 + (x & 0x7fffffff);  // below 2^41 + 2^31
    x = (x >> 31) * 249 + (x & 0x7fffffff);  // below 2^31 + 2^18, less than twice the modulus
    return uint32_t(x >= kModulus ? x - kModulus : x);
}

// 40692^k mod 2147483399 for k = 1 to 4.
constexpr uint64_t kGeneratorPowers[4] = {40692, 40692ull * 40692 % 2147483399,
                                          40692ull * 40692 % 2147483399 * 40692 % 2147483399,
                                          40692ull * 40692 % 2147483399 * 40692 % 2147483399 * 40692 % 2147483399};

// What the initial vector's digest is taken over: the first four outputs of the congruential
// generator z := 40692 * z mod 2147483399 seeded with page + 1 as a signed 32-bit number. The
// scheme's own steps (Schrage's method) give the residue in 0 to 2147483398 even for a negative
// seed, so output k is seed * 40692^k mod 2147483399: the four are made side by side rather than
// one after another (the same for every page number; checked over all of them).
inline __attribute__((always_inline)) void InitVectorWords(uint32_t page, uint32_t words[4]) {
    const uint64_t seed = uint64_t(int64_t(int32_t(page + 1)) + 2 * 2147483399ll);  // below 2^33
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        words[i] = ModGenerator(seed * kGeneratorPowers[i]);
}

// The same as bytes (little-endian words).
void InitVectorInput(uint32_t page, uint8_t values[16]) {
    uint32_t words[4];
    InitVectorWords(page, words);
    for (int i = 0; i < 4; ++i)
        StoreLe32(words[i], values + 4 * i);
}

// The cipher of one page: its key schedule and initial vector are made once (the two digests
// side by side), and every run over a range of the page starts from that initial vector (page 1
// has two runs).
class PageRun {
public:
    PageRun(uint32_t page, const uint8_t key[PageCipher::kKeySize], bool encrypt) {
        uint8_t pageKey[PageCipher::kKeySize];
        PageCipher::PageKeyAndInitVector(key, page, pageKey, iv_);
        cipher_.Init(AesCipher::kCbc, encrypt ? AesCipher::kEncrypt : AesCipher::kDecrypt, pageKey, iv_);
    }

    void Run(uint8_t* data, size_t length) {
        cipher_.Restart(iv_);
        cipher_.Process(data, data, length);
    }

private:
    uint8_t iv_[PageCipher::kKeySize];
    AesCipher cipher_;
};

// Decrypts `length` bytes (whole blocks) of page `page` in place as one CBC run on the AES
// instructions. The page key and initial vector go from the digests' registers to the key
// expansion and the chain, and the round keys stay in registers for the run: nothing the run
// waits for passes through memory.
ZT_AES_TARGET void DecryptRunOnInstructions(uint8_t* data, size_t length, uint32_t page,
                                            const uint8_t key[PageCipher::kKeySize]) {
    uint8_t keyInput[PageCipher::kKeySize + 8];
    PageKeyInput(key, page, keyInput);
    // The generator's outputs go to their digest as integers: read back from memory just
    // written, they would wait for the stores (a word read whole from two stores waits for them
    // to reach the cache), and that digest would start late.
    uint32_t ivInput[4];
    InitVectorWords(page, ivInput);
    uint32_t pageKey[4], initVector[4];
    Md5Fixed<sizeof(keyInput)>(keyInput).DigestWordsWith(Md5Fixed<sizeof(ivInput)>(ivInput), pageKey, initVector);
    // The expansion starts from the digest's words as they are made (word 1 is made last).
    const aes_rounds::Keys keys = aes_rounds::DecryptionKeys(pageKey);
    __m128i chain = aes_rounds::Words(initVector);
    aes_rounds::CbcDecrypt(keys, chain, data, data, length / AesCipher::kBlockSize);
}

}  // namespace

void PageCipher::DeriveDatabaseKey(const void* password, int length, uint8_t key[kKeySize]) {
    size_t take = length < 1 ? 0 : (length > 32 ? 32 : size_t(length));
    uint8_t padded[32];
    if (take) memcpy(padded, password, take);
    memcpy(padded + take, kPadding, 32 - take);

    uint8_t digest[16];
    Md5::Digest(kPadding, sizeof(kPadding), digest);
    RehashDigest(digest, 50);

    uint8_t owner[32];
    memcpy(owner, padded, sizeof(owner));
    for (int i = 0; i < 20; ++i) {
        uint8_t rc4Key[16];
        for (int j = 0; j < 16; ++j)
            rc4Key[j] = uint8_t(digest[j] ^ i);
        Rc4Crypt(rc4Key, sizeof(rc4Key), owner, sizeof(owner));
    }

    Md5 md5;
    md5.Update(padded, sizeof(padded));
    md5.Update(owner, sizeof(owner));
    md5.Final(digest);
    RehashDigest(digest, 50);
    memcpy(key, digest, kKeySize);
}

void PageCipher::PageKey(const uint8_t key[kKeySize], uint32_t page, uint8_t out[kKeySize]) {
    uint8_t input[kKeySize + 8];
    PageKeyInput(key, page, input);
    Md5Fixed<sizeof(input)>(input).Digest(out);
}

void PageCipher::PageInitVector(uint32_t page, uint8_t out[kKeySize]) {
    uint8_t values[16];
    InitVectorInput(page, values);
    Md5Fixed<sizeof(values)>(values).Digest(out);
}

void PageCipher::PageKeyAndInitVector(const uint8_t key[kKeySize], uint32_t page, uint8_t pageKey[kKeySize],
                                      uint8_t initVector[kKeySize]) {
    uint8_t keyInput[kKeySize + 8], ivInput[16];
    PageKeyInput(key, page, keyInput);
    InitVectorInput(page, ivInput);
    Md5Fixed<sizeof(keyInput)>(keyInput).DigestWith(Md5Fixed<sizeof(ivInput)>(ivInput), pageKey, initVector);
}

void PageCipher::CipherPageRange(uint8_t* data, size_t length, uint32_t page, const uint8_t key[kKeySize],
                                 bool encrypt) {
    if (!encrypt && AesCipher::UsesInstructions())
        DecryptRunOnInstructions(data, length, page, key);
    else
        PageRun(page, key, encrypt).Run(data, length);
}

void PageCipher::EncryptPage(uint8_t* data, size_t size, uint32_t page, const uint8_t key[kKeySize]) {
    if (page != 1) {
        CipherPageRange(data, size, page, key, true);
        return;
    }
    uint8_t plain[8];
    memcpy(plain, data + 16, 8);
    PageRun run(1, key, true);
    run.Run(data, 16);
    run.Run(data + 16, size - 16);
    memcpy(data + 8, data + 16, 8);
    memcpy(data + 16, plain, 8);
}

bool PageCipher::DecryptPage(uint8_t* data, size_t size, uint32_t page, const uint8_t key[kKeySize]) {
    if (page != 1) {
        CipherPageRange(data, size, page, key, false);
        return true;
    }
    if (!LooksLikePlainHeader(data)) {
        CipherPageRange(data, size, 1, key, false);
        return LooksLikePlainHeader(data) && memcmp(data, kSqliteMagic, 16) == 0;
    }
    uint8_t plain[8];
    memcpy(plain, data + 16, 8);
    memcpy(data + 16, data + 8, 8);
    CipherPageRange(data + 16, size - 16, 1, key, false);
    if (memcmp(data + 16, plain, 8) != 0) return false;
    memcpy(data, kSqliteMagic, 16);
    return true;
}

uint32_t PageCipher::HeaderPageSize(const uint8_t* page1) {
    uint32_t size = uint32_t(page1[16]) * 256 + uint32_t(page1[17]) * 65536;
    if (size < kMinPageSize || size > kMaxPageSize || (size & (size - 1)) != 0) return 0;
    return size;
}

bool PageCipher::LooksLikePlainHeader(const uint8_t* page1) {
    return HeaderPageSize(page1) != 0 && page1[21] == 64 && page1[22] == 32 && page1[23] == 32;
}
