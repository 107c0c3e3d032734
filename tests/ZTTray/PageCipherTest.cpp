// The page encryption scheme: known answers worked out independently (SchemeReference) and
// checked against the published table, and the codec's own functions against both.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AesCipher.h"
#include "PageCipher.h"
#include "SchemeReference.h"

using ref::Bytes;
using ref::FromHex;
using ref::ToHex;

namespace {

const char kPassword[] = "QW.TalSem518";

Bytes CodecKey(const std::string& password)
{
    Bytes key(16);
    PageCipher::DeriveDatabaseKey(password.data(), int(password.size()), key.data());
    return key;
}

// A page 1 that looks like an SQLite header (page size 1024), with varied content after it.
Bytes SamplePage1(uint32_t size)
{
    Bytes page(size);
    for (uint32_t i = 0; i < size; ++i)
        page[i] = uint8_t(i * 7 + 3);
    memcpy(page.data(), "SQLite format 3", 16);
    page[16] = uint8_t(size >> 8);
    page[17] = uint8_t(size >> 16);
    page[18] = page[19] = 1;
    page[20] = 0;
    page[21] = 64;
    page[22] = page[23] = 32;
    return page;
}

} // namespace

TEST(PageCipher, KeyDerivationMatchesTheKnownAnswers)
{
    EXPECT_EQ("51572e54616c53656d35313828bf4e5e4e758a4164004e56fffa01082e2e00b6",
              ToHex(ref::PaddedPassword(kPassword)));
    EXPECT_EQ("5a00344f40d0a5c52b160b830e6e086e", ToHex(ref::OwnerDigest()));
    EXPECT_EQ("4fad7bd9b26ce2581425ed42ffa3290cc4a8bfc8045cfb85b8654b4791213e57", ToHex(ref::OwnerKey(kPassword)));
    EXPECT_EQ("63a45c2029f65e6cbbbfd8d4d18b5a2a", ToHex(ref::DatabaseKey(kPassword)));
    EXPECT_EQ("1ed0b3d11eb935d323e975766e80cc70", ToHex(ref::DatabaseKey("")));

    EXPECT_EQ("63a45c2029f65e6cbbbfd8d4d18b5a2a", ToHex(CodecKey(kPassword)));
    EXPECT_EQ("1ed0b3d11eb935d323e975766e80cc70", ToHex(CodecKey("")));
    Bytes negative(16);
    PageCipher::DeriveDatabaseKey("ignored", -5, negative.data());
    EXPECT_EQ("1ed0b3d11eb935d323e975766e80cc70", ToHex(negative));
}

TEST(PageCipher, OnlyTheFirst32PasswordBytesCount)
{
    std::string first32(32, 'k');
    first32[5] = 'x';
    EXPECT_EQ(CodecKey(first32), CodecKey(first32 + "and more that is ignored"));
    EXPECT_EQ(ref::DatabaseKey(first32), CodecKey(first32 + "!"));
    EXPECT_NE(CodecKey(first32), CodecKey(first32.substr(0, 31)));
}

TEST(PageCipher, PageKeysAndInitialVectorsMatchTheKnownAnswers)
{
    EXPECT_EQ((std::vector<uint32_t>{81384, 1164194329, 2059337127, 1596659505}), ref::GeneratorOutputs(1));
    struct Case {
        uint32_t page;
        const char *pageKey, *iv;
    } cases[] = {
        {1, "bcc175aa897997f72d2fe5c742408b5b", "20d7420f9c37a35dca6fe92a1c6999a9"},
        {2, "080eb76008cbd18bc11f3123ea2be5cd", "b2547aac5270eef583e1d267a725d988"},
        {3, "e462c4a793febda2188e0797160c0372", "a58ce66f7d76cb8ce976ddb2557499de"},
    };
    const Bytes key = ref::DatabaseKey(kPassword);
    for (const Case& c : cases) {
        EXPECT_EQ(c.pageKey, ToHex(ref::PageKey(key, c.page))) << c.page;
        EXPECT_EQ(c.iv, ToHex(ref::PageIv(c.page))) << c.page;
        Bytes pageKey(16), iv(16);
        PageCipher::PageKey(key.data(), c.page, pageKey.data());
        PageCipher::PageInitVector(c.page, iv.data());
        EXPECT_EQ(c.pageKey, ToHex(pageKey)) << c.page;
        EXPECT_EQ(c.iv, ToHex(iv)) << c.page;
    }
    // Seeds near the generator's modulus, where Schrage's method must not overflow.
    for (uint32_t page : {52773u, 52774u, 1000000007u, 2147483396u, 2147483397u, 2147483398u, 2147483646u}) {
        Bytes iv(16);
        PageCipher::PageInitVector(page, iv.data());
        EXPECT_EQ(ref::PageIv(page), iv) << page;
    }
    // From page 2^31 - 1 on the seed, page + 1 taken as a signed 32-bit number, is negative:
    // 2^32 lower than the reference's, which is 498 lower modulo 2147483399.
    for (uint32_t page : {2147483647u, 3000000000u, 4294967295u}) {
        Bytes iv(16);
        PageCipher::PageInitVector(page, iv.data());
        EXPECT_EQ(ref::PageIv(page - 498), iv) << page;
    }
}

TEST(PageCipher, EncryptedPagesMatchTheKnownAnswerAndTheReference)
{
    const Bytes key = ref::DatabaseKey(kPassword);
    Bytes zeros(1024, 0);
    const std::string firstBlocks = "440f4e199f107347693488675d040acac19a227d49bf4ef06f4886edd1b7b189";
    EXPECT_EQ(firstBlocks, ToHex(ref::EncryptPage(key, 2, zeros)).substr(0, 64));
    PageCipher::EncryptPage(zeros.data(), zeros.size(), 2, key.data());
    EXPECT_EQ(firstBlocks, ToHex(zeros).substr(0, 64));
    EXPECT_EQ(ref::EncryptPage(key, 2, Bytes(1024, 0)), zeros);

    for (uint32_t size : {512u, 1024u, 4096u, 65536u}) {
        Bytes page = SamplePage1(size);
        Bytes expected = ref::EncryptPage(key, 1, page);
        Bytes encrypted = page;
        PageCipher::EncryptPage(encrypted.data(), size, 1, key.data());
        ASSERT_EQ(expected, encrypted) << size;
        EXPECT_EQ(Bytes(page.begin() + 16, page.begin() + 24), Bytes(encrypted.begin() + 16, encrypted.begin() + 24));
        EXPECT_NE(0, memcmp(encrypted.data(), "SQLite format 3", 16));
        EXPECT_TRUE(PageCipher::DecryptPage(encrypted.data(), size, 1, key.data()));
        EXPECT_EQ(page, encrypted) << size;
    }
}

TEST(PageCipher, OlderWholePage1LayoutDecryptsAndAWrongKeyIsNoticed)
{
    const Bytes key = ref::DatabaseKey(kPassword);
    Bytes page = SamplePage1(1024);
    Bytes legacy = ref::EncryptPage(key, 1, page, true);
    EXPECT_FALSE(PageCipher::LooksLikePlainHeader(legacy.data()));
    EXPECT_TRUE(PageCipher::DecryptPage(legacy.data(), legacy.size(), 1, key.data()));
    EXPECT_EQ(page, legacy);

    Bytes wrongKey = ref::DatabaseKey("QW.TalSem519");
    for (bool older : {false, true}) {
        Bytes encrypted = ref::EncryptPage(key, 1, page, older);
        EXPECT_FALSE(PageCipher::DecryptPage(encrypted.data(), encrypted.size(), 1, wrongKey.data())) << older;
        EXPECT_NE(0, memcmp(encrypted.data(), "SQLite format 3", 16));
    }
}

// The codec serves SQLite's reads of a part of page 1 (its header) by decrypting only the start
// of the page: those bytes must be the plain page's, in both page 1 layouts and on other pages,
// and the rest must stay as it was.
TEST(PageCipher, TheStartOfAPageDecryptsAloneToThePlainStart)
{
    const Bytes key = ref::DatabaseKey(kPassword);
    const Bytes plain = SamplePage1(1024);
    struct Case {
        uint32_t page;
        bool older;
    } cases[] = {{1, false}, {1, true}, {2, false}, {7, false}};
    for (const Case& c : cases) {
        const Bytes encrypted = ref::EncryptPage(key, c.page, plain, c.older);
        for (uint32_t length : {32u, 48u, 112u, 1008u, 1024u}) {
            Bytes page = encrypted;
            EXPECT_TRUE(PageCipher::DecryptPage(page.data(), length, c.page, key.data())) << c.page << "," << length;
            EXPECT_EQ(Bytes(plain.begin(), plain.begin() + length), Bytes(page.begin(), page.begin() + length))
                << c.page << (c.older ? " older layout, " : ", ") << length;
            EXPECT_EQ(Bytes(encrypted.begin() + length, encrypted.end()), Bytes(page.begin() + length, page.end()))
                << c.page << "," << length;
        }
    }
}

// The decryption on the processor's AES instructions makes a page's key schedule and initial
// vector its own way, in registers; the tables make them step by step, through the general
// cipher. Over many keys and page numbers (the top ones, where page + 1 seeds the generator as a
// negative number, among them) both give the same plain pages, whole runs of eight blocks and
// the blocks after them.
TEST(PageCipher, DecryptionOnTheInstructionsAgreesWithTheStepByStepForm)
{
    if (!AesCipher::UsesInstructions()) GTEST_SKIP() << "this processor has no AES instructions";
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state;
    };
    std::vector<uint32_t> pages = {2, 3, 4, 255, 256, 65536, 2147483646u, 2147483647u, 2147483648u, 4294967295u};
    for (int i = 0; i < 54; ++i)
        pages.push_back(next());
    Bytes cipher(160);  // ten blocks: a run of eight and two after it
    for (int k = 0; k < 64; ++k) {
        Bytes key(16);
        for (uint8_t& b : key)
            b = uint8_t(next() >> 24);
        for (uint8_t& b : cipher)
            b = uint8_t(next() >> 24);
        for (uint32_t page : pages) {
            Bytes instructions = cipher, tables = cipher;
            ASSERT_TRUE(PageCipher::DecryptPage(instructions.data(), instructions.size(), page, key.data()));
            AesCipher::SelectEngine(AesCipher::kTables);
            PageCipher::DecryptPage(tables.data(), tables.size(), page, key.data());
            AesCipher::SelectEngine(AesCipher::kAuto);
            ASSERT_EQ(ToHex(tables), ToHex(instructions)) << "key " << ToHex(key) << ", page " << page;
        }
    }
}

TEST(PageCipher, PlainHeaderTest)
{
    struct Case {
        uint8_t b16, b17, b21, b22, b23;
        uint32_t pageSize;
        bool plain;
    } cases[] = {
        {0x02, 0x00, 64, 32, 32, 512, true},   {0x04, 0x00, 64, 32, 32, 1024, true},
        {0x80, 0x00, 64, 32, 32, 32768, true}, {0x00, 0x01, 64, 32, 32, 65536, true},
        {0x01, 0x00, 64, 32, 32, 0, false},    {0x06, 0x00, 64, 32, 32, 0, false},
        {0x04, 0x00, 65, 32, 32, 1024, false}, {0x04, 0x00, 64, 32, 33, 1024, false},
        {0x00, 0x02, 64, 32, 32, 0, false},
    };
    for (const Case& c : cases) {
        Bytes page(32, 0);
        page[16] = c.b16;
        page[17] = c.b17;
        page[21] = c.b21;
        page[22] = c.b22;
        page[23] = c.b23;
        EXPECT_EQ(c.pageSize, PageCipher::HeaderPageSize(page.data())) << int(c.b16) << "," << int(c.b17);
        EXPECT_EQ(c.plain, PageCipher::LooksLikePlainHeader(page.data())) << int(c.b16) << "," << int(c.b17);
    }
}
