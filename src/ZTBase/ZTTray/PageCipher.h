// The rules database's page encryption scheme: the database key derived from the password, the
// key and initial vector of each page, and AES-128-CBC over whole pages, with page 1 laid out so
// that its bytes 16-23 (page size, format versions, reserved space, payload fractions) stay
// readable. Pure functions over buffers; the SQLite side lives in CodecVfs.
#pragma once

#include <cstddef>
#include <cstdint>

class PageCipher {
public:
    static constexpr size_t kKeySize = 16;
    static constexpr uint32_t kMinPageSize = 512;
    static constexpr uint32_t kMaxPageSize = 65536;

    // The 16-byte database key for a password of `length` bytes (below 1 counts as empty; only
    // the first 32 bytes count).
    static void DeriveDatabaseKey(const void* password, int length, uint8_t key[kKeySize]);
    // MD5 of the database key, the page number (32-bit little-endian) and the scheme's salt.
    static void PageKey(const uint8_t key[kKeySize], uint32_t page, uint8_t out[kKeySize]);
    // MD5 of four outputs of the scheme's congruential generator seeded with page + 1.
    static void PageInitVector(uint32_t page, uint8_t out[kKeySize]);
    // Both, hashed side by side as each page's cipher run makes them.
    static void PageKeyAndInitVector(const uint8_t key[kKeySize], uint32_t page, uint8_t pageKey[kKeySize],
                                     uint8_t initVector[kKeySize]);

    // Encrypts or decrypts `length` bytes (whole blocks) in place as one CBC run of page `page`.
    static void CipherPageRange(uint8_t* data, size_t length, uint32_t page, const uint8_t key[kKeySize],
                                bool encrypt);
    // Encrypts a whole page in place; page 1 gets the layout with readable bytes 16-23.
    static void EncryptPage(uint8_t* data, size_t size, uint32_t page, const uint8_t key[kKeySize]);
    // Decrypts a whole page in place; page 1 in either layout (bytes 16-23 readable, or the older
    // one encrypted whole). Returns false when page 1 did not decrypt to an SQLite header.
    static bool DecryptPage(uint8_t* data, size_t size, uint32_t page, const uint8_t key[kKeySize]);

    // Whether bytes 16-23 of a page 1 read as a plain SQLite header (power-of-two page size from
    // 512 to 65536, payload fractions 64, 32, 32).
    static bool LooksLikePlainHeader(const uint8_t* page1);
    // The page size that bytes 16-17 of a plain header give (the value 1 means 65536), or 0.
    static uint32_t HeaderPageSize(const uint8_t* page1);
};
