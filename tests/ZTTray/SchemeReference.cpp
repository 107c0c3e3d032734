// The independent second implementation of the page encryption (see SchemeReference.h).
#include "SchemeReference.h"

#include <algorithm>
#include <cstring>

#include "AesCipher.h"
#include "Md5.h"
#include "Rc4.h"

namespace ref {

namespace {

// Every key and padding step reads this string through FromHex. PaddedPassword takes a prefix of
// its bytes, and OwnerDigest hashes all of it.
const char kPadHex[] = "28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A";

// Takes `a` by value and appends `b`, so callers can nest Cat without changing their own vectors.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

// Little-endian, so page 1 gives 01 00 00 00.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Applies MD5 `rounds` times; zero rounds returns `d` unchanged.
Bytes Chain(Bytes d, int rounds)
{
    for (int i = 0; i < rounds; ++i)
        d = Md5(d);
    return d;
}

// Tells a page-1 image whose bytes 16-23 are readable. Bytes 17 and 16, read as a big-endian pair,
// times 256 must give a power of two from 512 to 65536 (16, 0 gives 4096; 0, 1 gives 65536). Bytes
// 21-23 must be 64, 32, 32.
bool LooksPlain(const Bytes& p)
{
    uint32_t size = p[16] * 256u + p[17] * 65536u;
    bool power = size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
    return power && p[21] == 64 && p[22] == 32 && p[23] == 32;
}

} // namespace

// Reads two digits per byte; an odd last digit is dropped, and a non-hex pair makes std::stoi
// throw.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Lowercase, two digits per byte, high nibble first.
std::string ToHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

Bytes Md5(const Bytes& data)
{
    Bytes out(16);
    ::Md5::Digest(data.data(), data.size(), out.data());
    return out;
}

// Keeps at most the first 32 password bytes and fills up to 32 with the start of the padding. For
// example, "abc" gives 3 bytes plus the first 29 padding bytes.
Bytes PaddedPassword(const std::string& password)
{
    Bytes padded(password.begin(), password.begin() + (password.size() < 32 ? password.size() : 32));
    Bytes pad = FromHex(kPadHex);
    padded.insert(padded.end(), pad.begin(), pad.begin() + (32 - padded.size()));
    return padded;
}

// 51 MD5 applications in all; it does not depend on the password.
Bytes OwnerDigest() { return Chain(Md5(FromHex(kPadHex)), 50); }

// Twenty RC4 passes over the padded password. Pass i is keyed with the 16-byte digest with every
// byte XORed with i, so pass 0 uses the digest itself.
Bytes OwnerKey(const std::string& password)
{
    Bytes owner = PaddedPassword(password);
    Bytes digest = OwnerDigest();
    for (int i = 0; i < 20; ++i) {
        Bytes key = digest;
        for (uint8_t& b : key)
            b = uint8_t(b ^ i);
        Rc4Crypt(key.data(), key.size(), owner.data(), owner.size());
    }
    return owner;
}

// MD5 of the 64 bytes of padded password and owner key, then 50 more rounds.
Bytes DatabaseKey(const std::string& password)
{
    return Chain(Md5(Cat(PaddedPassword(password), OwnerKey(password))), 50);
}

// 40692 * z mod 2147483399, here in 64-bit arithmetic rather than Schrage's method.
std::vector<uint32_t> GeneratorOutputs(uint32_t page)
{
    std::vector<uint32_t> out;
    // Starts from page + 1, so page 1 begins at z = 2 and gives 81384 first. The 64-bit state
    // keeps 40692 * z from overflowing before the modulus.
    uint64_t z = page + 1;
    for (int i = 0; i < 4; ++i) {
        z = (40692 * z) % 2147483399u;
        out.push_back(uint32_t(z));
    }
    return out;
}

// MD5 over key, 4-byte little-endian page number and the four bytes "sAlT".
Bytes PageKey(const Bytes& key, uint32_t page) { return Md5(Cat(Cat(key, Le32(page)), {'s', 'A', 'l', 'T'})); }

Bytes PageIv(uint32_t page)
{
    Bytes values;
    for (uint32_t z : GeneratorOutputs(page))
        values = Cat(values, Le32(z));
    return Md5(values);
}

// CBC chaining written out over the bare block functions.
Bytes CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain)
{
    // ECB mode here gives the bare block function; the loop below does the chaining, and only
    // whole 16-byte blocks are processed.
    AesCipher aes;
    aes.Init(AesCipher::kEcb, AesCipher::kEncrypt, key.data(), nullptr);
    Bytes out(plain.size()), chain = iv;
    for (size_t at = 0; at + 16 <= plain.size(); at += 16) {
        uint8_t block[16];
        for (int i = 0; i < 16; ++i)
            block[i] = uint8_t(plain[at + i] ^ chain[i]);
        aes.EncryptBlock(block, &out[at]);
        // The next block is XORed with this block's ciphertext.
        chain = Slice(out, at, at + 16);
    }
    return out;
}

Bytes CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher)
{
    AesCipher aes;
    aes.Init(AesCipher::kEcb, AesCipher::kDecrypt, key.data(), nullptr);
    Bytes out(cipher.size()), chain = iv;
    for (size_t at = 0; at + 16 <= cipher.size(); at += 16) {
        uint8_t block[16];
        aes.DecryptBlock(&cipher[at], block);
        for (int i = 0; i < 16; ++i)
            out[at + i] = uint8_t(block[i] ^ chain[i]);
        // Decryption chains on the ciphertext block, which is why it is taken from `cipher` and
        // not from `out`.
        chain = Slice(cipher, at, at + 16);
    }
    return out;
}

Bytes EncryptPage(const Bytes& key, uint32_t page, const Bytes& plain, bool legacy)
{
    Bytes pk = PageKey(key, page), iv = PageIv(page);
    // Only page 1 outside legacy mode gets the split layout.
    if (page != 1 || legacy)
        return CbcEncrypt(pk, iv, plain);
    // Head and rest are encrypted separately, both from the page IV. The result keeps 8 head
    // bytes, the first 8 rest bytes at offset 8, plain bytes 16-23 in the clear, then the
    // remaining rest; for 4096 bytes that is 8+8+8+4072.
    Bytes head = CbcEncrypt(pk, iv, Slice(plain, 0, 16));
    Bytes rest = CbcEncrypt(pk, iv, Slice(plain, 16, plain.size()));
    return Cat(Cat(Cat(Slice(head, 0, 8), Slice(rest, 0, 8)), Slice(plain, 16, 24)), Slice(rest, 8, rest.size()));
}

Bytes DecryptPage(const Bytes& key, uint32_t page, const Bytes& cipher)
{
    Bytes pk = PageKey(key, page), iv = PageIv(page);
    // There is no legacy flag on reading: a page 1 that does not look plain at bytes 16-23 is
    // taken as encrypted whole.
    if (page != 1 || !LooksPlain(cipher))
        return CbcDecrypt(pk, iv, cipher);
    // Rejoins the rest ciphertext from bytes 8-15 and 24 onward. When its first 8 plain bytes
    // match the clear bytes 16-23, the head becomes the 15-character string plus its terminator
    // (16 bytes); otherwise the raw first 16 bytes are kept.
    Bytes rest = CbcDecrypt(pk, iv, Cat(Slice(cipher, 8, 16), Slice(cipher, 24, cipher.size())));
    Bytes head = Slice(rest, 0, 8) == Slice(cipher, 16, 24) ? Bytes(std::begin("SQLite format 3"), std::end("SQLite format 3"))
                                                           : Slice(cipher, 0, 16);
    return Cat(head, rest);
}

Bytes EncryptWholeFile(const Bytes& key, const Bytes& plainFile, uint32_t pageSize, bool legacy)
{
    Bytes out;
    for (size_t at = 0; at < plainFile.size(); at += pageSize)
        out = Cat(out, EncryptPage(key, uint32_t(at / pageSize + 1), Slice(plainFile, at, at + pageSize), legacy));
    return out;
}

Bytes DecryptWholeFile(const Bytes& key, const Bytes& cipherFile, uint32_t pageSize)
{
    Bytes out;
    for (size_t at = 0; at < cipherFile.size(); at += pageSize)
        out = Cat(out, DecryptPage(key, uint32_t(at / pageSize + 1), Slice(cipherFile, at, at + pageSize)));
    return out;
}

namespace {

uint32_t Be32(const Bytes& b, size_t at)
{
    // Big-endian, as the journal header stores its fields.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

Bytes CipherJournal(const Bytes& key, const Bytes& journal, bool encrypt)
{
    Bytes out = journal;
    size_t header = 0;
    while (header + 28 <= journal.size()) {
        // The header gives the record count at +8, the sector size at +20 and the page size at
        // +24. A sector below 32 or a page size outside 512-65536 ends the scan.
        uint32_t records = Be32(journal, header + 8), sector = Be32(journal, header + 20);
        uint32_t pageSize = Be32(journal, header + 24);
        if (sector < 32 || pageSize < 512 || pageSize > 65536)
            break;
        size_t at = header + sector;
        // A count of 0 or 0xFFFFFFFF means the records run to the end of the file.
        bool toTheEnd = records == 0 || records == 0xFFFFFFFFu;
        // Each record is a 4-byte page number, the page image and a 4-byte checksum, so it is
        // pageSize + 8 bytes; only the image is replaced.
        for (uint32_t n = 0; (toTheEnd || n < records) && at + pageSize + 8 <= journal.size(); ++n) {
            uint32_t page = Be32(journal, at);
            Bytes image = Slice(journal, at + 4, at + 4 + pageSize);
            Bytes done = encrypt ? EncryptPage(key, page, image) : DecryptPage(key, page, image);
            std::copy(done.begin(), done.end(), out.begin() + long(at + 4));
            at += pageSize + 8;
        }
        // The next header starts at the next sector boundary: with 512-byte sectors, 1544 rounds
        // to 2048.
        header = (at + sector - 1) / sector * sector;
    }
    return out;
}

} // namespace ref
