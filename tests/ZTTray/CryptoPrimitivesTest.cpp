// The codec's primitives against their published vectors: MD5 (RFC 1321), AES-128 (FIPS-197
// and the CBC example of NIST SP 800-38A), RC4; MD5 of fixed-length messages against the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "AesCipher.h"
#include "Md5.h"
#include "Md5Fixed.h"
#include "Rc4.h"
#include "SchemeReference.h"

using ref::Bytes;
using ref::FromHex;
using ref::ToHex;

namespace {

struct Md5Case {
    std::string input, digest;
};

// Checks each case's digest in one call and fed in pieces of several sizes.
void ExpectDigests(const std::vector<Md5Case>& cases)
{
    for (const Md5Case& c : cases) {
        EXPECT_EQ(c.digest, ToHex(ref::Md5(Bytes(c.input.begin(), c.input.end())))) << c.input.size() << " bytes";
        for (size_t piece : {1, 14, 27, 40, 53, 63, 64, 65, 66}) {
            Md5 md5;
            for (size_t at = 0; at < c.input.size(); at += piece)
                md5.Update(c.input.data() + at, std::min(piece, c.input.size() - at));
            Bytes digest(16);
            md5.Final(digest.data());
            EXPECT_EQ(c.digest, ToHex(digest)) << c.input.size() << " bytes in pieces of " << piece;
        }
    }
}

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    ExpectDigests({
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    });
}

// Messages of 'a's whose padding just fits in the last block, just spills into another, or
// whose whole blocks are hashed straight from the caller's buffer.
TEST(Md5, PaddingAndBlockBoundaries)
{
    ExpectDigests({
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    });
}

namespace {

// A message of `Length` bytes, different for each length.
template <size_t Length>
std::array<uint8_t, Length> FixedMessage()
{
    std::array<uint8_t, Length> message;
    for (size_t i = 0; i < Length; ++i)
        message[i] = uint8_t(i * 37 + Length);
    return message;
}

template <size_t Length>
void ExpectFixedLengthDigests()
{
    const std::array<uint8_t, Length> message = FixedMessage<Length>();
    const std::string expected = ToHex(ref::Md5(Bytes(message.begin(), message.end())));
    Bytes digest(16), other(16);
    Md5Fixed<Length>(message.data()).Digest(digest.data());
    EXPECT_EQ(expected, ToHex(digest)) << Length << " bytes";

    // Beside messages of the lengths the page cipher pairs, on either side.
    const std::array<uint8_t, 16> sixteen = FixedMessage<16>();
    const std::array<uint8_t, 24> twentyFour = FixedMessage<24>();
    Md5Fixed<Length>(message.data()).DigestWith(Md5Fixed<16>(sixteen.data()), digest.data(), other.data());
    EXPECT_EQ(expected, ToHex(digest)) << Length << " bytes beside 16";
    EXPECT_EQ(ToHex(ref::Md5(Bytes(sixteen.begin(), sixteen.end()))), ToHex(other)) << "16 bytes beside " << Length;
    Md5Fixed<24>(twentyFour.data()).DigestWith(Md5Fixed<Length>(message.data()), other.data(), digest.data());
    EXPECT_EQ(expected, ToHex(digest)) << Length << " bytes beside 24";
    EXPECT_EQ(ToHex(ref::Md5(Bytes(twentyFour.begin(), twentyFour.end()))), ToHex(other)) << "24 bytes beside "
                                                                                           << Length;
}

} // namespace

// Messages whose length is fixed when compiling, from one word to the longest whose padding fits
// in its block, against the general MD5.
TEST(Md5, FixedLengthDigests)
{
    ExpectFixedLengthDigests<4>();
    ExpectFixedLengthDigests<16>();
    ExpectFixedLengthDigests<24>();
    ExpectFixedLengthDigests<28>();
    ExpectFixedLengthDigests<48>();
    ExpectFixedLengthDigests<52>();
}

// Every AES case runs on both implementations: the processor's AES instructions and the tables.
class AesCipherEngine : public testing::TestWithParam<AesCipher::Engine> {
protected:
    void SetUp() override
    {
        AesCipher::SelectEngine(GetParam());
        if (GetParam() == AesCipher::kInstructions && !AesCipher::UsesInstructions())
            GTEST_SKIP() << "this processor has no AES instructions";
        ASSERT_EQ(GetParam() == AesCipher::kInstructions, AesCipher::UsesInstructions());
    }
    void TearDown() override { AesCipher::SelectEngine(AesCipher::kAuto); }
};

INSTANTIATE_TEST_SUITE_P(Engines, AesCipherEngine, testing::Values(AesCipher::kInstructions, AesCipher::kTables),
                         [](const testing::TestParamInfo<AesCipher::Engine>& info) {
                             return info.param == AesCipher::kInstructions ? "Instructions" : "Tables";
                         });

TEST_P(AesCipherEngine, Fips197BlockVectors)
{
    struct Case {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    };
    for (const Case& c : cases) {
        AesCipher aes;
        aes.Init(AesCipher::kEcb, AesCipher::kEncrypt, FromHex(c.key).data(), nullptr);
        Bytes out(16);
        aes.EncryptBlock(FromHex(c.plain).data(), out.data());
        EXPECT_EQ(c.cipher, ToHex(out));
        aes.DecryptBlock(FromHex(c.cipher).data(), out.data());
        EXPECT_EQ(c.plain, ToHex(out));
    }
}

TEST_P(AesCipherEngine, Sp80038aCbcExampleBothWaysAndInPlace)
{
    const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                               "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    AesCipher aes;
    aes.Init(AesCipher::kCbc, AesCipher::kEncrypt, key.data(), iv.data());
    Bytes data = plain;
    EXPECT_EQ(16u, aes.Process(data.data(), data.data(), 16));  // a run continues across calls
    EXPECT_EQ(48u, aes.Process(data.data() + 16, data.data() + 16, 48 + 5));
    EXPECT_EQ(cipher, ToHex(data));
    aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, key.data(), iv.data());
    EXPECT_EQ(16u, aes.Process(data.data(), data.data(), 16));
    EXPECT_EQ(48u, aes.Process(data.data() + 16, data.data() + 16, 48));
    EXPECT_EQ(plain, data);
    // Restart begins a new run from the initial vector with the same key.
    aes.Restart(iv.data());
    Bytes again = FromHex(cipher);
    aes.Process(again.data(), again.data(), again.size());
    EXPECT_EQ(plain, again);
}

// Runs of every length from 1 to 40 blocks (several blocks are decrypted at once, with a tail):
// CBC through the cipher equals CBC chained by hand over single blocks of the other
// implementation, in place and between buffers.
TEST_P(AesCipherEngine, CbcRunsOfEveryLengthAgreeWithTheOtherImplementation)
{
    Bytes key(16), iv(16), plain(40 * 16);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 131 + 17);
    for (size_t i = 0; i < 16; ++i) {
        key[i] = uint8_t(i * 29 + 5);
        iv[i] = uint8_t(255 - i * 3);
    }
    AesCipher::Engine other = GetParam() == AesCipher::kTables ? AesCipher::kAuto : AesCipher::kTables;
    for (size_t blocks = 1; blocks <= 40; ++blocks) {
        Bytes input(plain.begin(), plain.begin() + 16 * blocks);
        AesCipher::SelectEngine(other);
        Bytes expected = ref::CbcEncrypt(key, iv, input);
        AesCipher::SelectEngine(GetParam());

        AesCipher aes;
        aes.Init(AesCipher::kCbc, AesCipher::kEncrypt, key.data(), iv.data());
        Bytes data = input;
        aes.Process(data.data(), data.data(), data.size());
        EXPECT_EQ(ToHex(expected), ToHex(data)) << blocks << " blocks";

        aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, key.data(), iv.data());
        Bytes out(data.size());
        aes.Process(data.data(), out.data(), data.size());
        EXPECT_EQ(input, out) << blocks << " blocks";
        aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, key.data(), iv.data());
        aes.Process(data.data(), data.data(), data.size());
        EXPECT_EQ(input, data) << blocks << " blocks, in place";
    }
}

// ECB runs of every length from 1 to 20 blocks (eight are encrypted at once, with a tail) equal
// the blocks encrypted one by one (FIPS-197's block function, checked above), in place and
// between buffers, and decrypt back.
TEST_P(AesCipherEngine, EcbRunsOfEveryLengthEqualTheBlocksOneByOne)
{
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    Bytes plain(20 * 16);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 71 + 3);
    AesCipher aes;
    aes.Init(AesCipher::kEcb, AesCipher::kEncrypt, key.data(), nullptr);
    for (size_t blocks = 1; blocks <= 20; ++blocks) {
        const Bytes input(plain.begin(), plain.begin() + long(16 * blocks));
        Bytes expected(input.size());
        for (size_t b = 0; b < blocks; ++b)
            aes.EncryptBlock(&input[16 * b], &expected[16 * b]);
        Bytes out(input.size());
        EXPECT_EQ(input.size(), aes.Process(input.data(), out.data(), input.size()));
        EXPECT_EQ(ToHex(expected), ToHex(out)) << blocks << " blocks";
        Bytes data = input;
        aes.Process(data.data(), data.data(), data.size());
        EXPECT_EQ(ToHex(expected), ToHex(data)) << blocks << " blocks, in place";

        AesCipher decrypt;
        decrypt.Init(AesCipher::kEcb, AesCipher::kDecrypt, key.data(), nullptr);
        decrypt.Process(data.data(), data.data(), data.size());
        EXPECT_EQ(input, data) << blocks << " blocks";
    }
}

// One-bit cipher feedback, bit by bit over the other implementation's block function: each bit
// of the text is XORed with the first bit of the encrypted register, which then shifts left by
// one and takes in the cipher text's bit.
Bytes Cfb1ByHand(const Bytes& key, Bytes shift, const Bytes& input, bool encrypt)
{
    Bytes output(input.size());
    for (size_t i = 0; i < input.size() * 8; ++i) {
        Bytes stream = ref::CbcEncrypt(key, Bytes(16, 0), shift);
        int inBit = input[i / 8] >> (7 - i % 8) & 1;
        int outBit = inBit ^ (stream[0] >> 7);
        output[i / 8] |= uint8_t(outBit << (7 - i % 8));
        int feedback = encrypt ? outBit : inBit;
        for (size_t b = 0; b < 15; ++b)
            shift[b] = uint8_t(shift[b] << 1 | shift[b + 1] >> 7);
        shift[15] = uint8_t(shift[15] << 1 | feedback);
    }
    return output;
}

// SP 800-38A's CFB1-AES128 example gives the first 16 bits (6bc1 -> 68b3); the rest of the two
// blocks was made by a second implementation of the mode.
TEST_P(AesCipherEngine, Cfb1ExampleBothWaysAcrossCallsAndInPlace)
{
    const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const std::string cipher = "68b3a264f838f5f8c3101070d1ab4c2e22e7f950383a0b71ade4fad0095cb188";
    AesCipher aes;
    aes.Init(AesCipher::kCfb1, AesCipher::kEncrypt, key.data(), iv.data());
    Bytes data = plain;
    EXPECT_EQ(16u, aes.Process(data.data(), data.data(), 16 + 7));  // whole blocks only
    EXPECT_EQ(16u, aes.Process(data.data() + 16, data.data() + 16, 16));
    EXPECT_EQ(cipher, ToHex(data));
    aes.Init(AesCipher::kCfb1, AesCipher::kDecrypt, key.data(), iv.data());
    Bytes out(32);
    EXPECT_EQ(32u, aes.Process(data.data(), out.data(), 32));
    EXPECT_EQ(plain, out);
    aes.Restart(iv.data());
    aes.Process(data.data(), data.data(), 32);
    EXPECT_EQ(plain, data);
}

TEST_P(AesCipherEngine, Cfb1RunsAgreeWithTheModeWorkedByHand)
{
    Bytes key(16), iv(16), plain(5 * 16);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 97 + 3);
    for (size_t i = 0; i < 16; ++i) {
        key[i] = uint8_t(i * 13 + 1);
        iv[i] = uint8_t(i * 7 + 200);
    }
    for (size_t blocks = 1; blocks <= 5; ++blocks) {
        Bytes input(plain.begin(), plain.begin() + 16 * blocks);
        Bytes expected = Cfb1ByHand(key, iv, input, true);
        AesCipher aes;
        aes.Init(AesCipher::kCfb1, AesCipher::kEncrypt, key.data(), iv.data());
        Bytes data = input;
        aes.Process(data.data(), data.data(), data.size());
        EXPECT_EQ(ToHex(expected), ToHex(data)) << blocks << " blocks";
        EXPECT_EQ(ToHex(input), ToHex(Cfb1ByHand(key, iv, data, false))) << blocks << " blocks";
        aes.Init(AesCipher::kCfb1, AesCipher::kDecrypt, key.data(), iv.data());
        aes.Process(data.data(), data.data(), data.size());
        EXPECT_EQ(input, data) << blocks << " blocks";
    }
}

TEST(Rc4, PublishedVectors)
{
    struct Case {
        std::string key, plain, cipher;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
        {"\x01\x02\x03\x04\x05", std::string(16, '\0'), "b2396305f03dc027ccc3524a0a1118a8"},  // RFC 6229
    };
    for (const Case& c : cases) {
        Bytes data(c.plain.begin(), c.plain.end());
        Rc4Crypt(reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size(), data.data(), data.size());
        EXPECT_EQ(c.cipher, ToHex(data)) << c.key;
    }
}
