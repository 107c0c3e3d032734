// Pictures with truncated or lying PNG, BMP and ICO headers and huge dimensions, decoded as the
// toolkit decodes skin pictures (an image drawn once, a bitmap, an icon): nothing crashes, hangs
// or grows. The loaders refuse without a log line, as their callers expect.
#include "MutationKit.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/ImageLoader.h"
#include "core/LogManager.h"
#include "TestKit.h"

using namespace zt::robust;

namespace {

// A PNG with a field of its header chunk set, and the chunk's checksum made right again.
std::string WithPngHeaderField(std::string png, size_t at, uint32_t value, size_t bytes) {
    std::string field(4, '\0');
    PutBigU32(field, 0, value);
    png.replace(at, bytes, field.substr(4 - bytes));
    PutBigU32(png, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

// A sound PNG of one transparent colour, compressed as far as deflate goes.
std::string FlatPng(uint32_t width, uint32_t height) {
    return ZeroRowsPng(width, height, 6);
}

// An icon file of one picture, the bytes given (a PNG).
std::string IconHolding(const std::string& picture) {
    std::string icon("\0\0\1\0\1\0\2\2\0\0\1\0\x20\0", 14);
    icon.append(8, '\0');
    PutU32(icon, 14, uint32_t(picture.size()));
    PutU32(icon, 18, 22);
    return icon + picture;
}

uint32_t HugeDimension(Rng& rng) {
    static const uint32_t kSizes[] = {0,       1,      0x7FFF,     0x8000,     0xFFFF,
                                      0x10000, 100000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    return rng.Pick(kSizes);
}

// Header fields that a picture's size, layout and palette are read from, given lying values.
void LieInHeader(std::string& bytes, Rng& rng) {
    if (bytes.compare(0, 4, "\x89PNG") == 0) {
        size_t fields[] = {16, 20, 8};  // width, height, the first chunk's length
        PutBigU32(bytes, rng.Pick(fields), rng.Chance(70) ? HugeDimension(rng) : EdgeValue(rng));
        if (rng.Chance(30) && bytes.size() > 25)
            bytes[24 + rng.Below(5)] = char(rng.Next());  // depth, colour, methods
    } else if (bytes.compare(0, 2, "BM") == 0) {
        size_t fields[] = {2, 10, 14, 18, 22, 28, 30, 34, 46};
        size_t field = rng.Pick(fields);
        if (field == 28)
            PutU16(bytes, field, uint16_t(rng.Chance(50) ? 1 << rng.Below(6) : EdgeValue(rng)));
        else
            PutU32(bytes, field, field == 18 || field == 22 ? HugeDimension(rng) : EdgeValue(rng));
    } else {
        size_t fields[] = {4, 6, 7, 14, 18};  // count, width, height, bytes, offset
        size_t field = rng.Pick(fields);
        if (field == 6 || field == 7)
            bytes[field] = char(rng.Next());
        else if (field == 4)
            PutU16(bytes, field, uint16_t(EdgeValue(rng)));
        else
            PutU32(bytes, field, EdgeValue(rng));
    }
}

// Decodes the picture all three ways; TRUE when any of them refused it.
bool Decode(const std::string& bytes) {
    const BYTE* data = reinterpret_cast<const BYTE*>(bytes.data());
    DWORD size = DWORD(bytes.size());
    bool refused = false;
    Gdiplus::Image* image = nullptr;
    if (LoadImageFromMemory(data, size, FALSE, image) && image->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Bitmap canvas(16, 16, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&canvas);
        graphics.DrawImage(image, 0, 0, 16, 16);
    } else {
        refused = true;
    }
    delete image;
    CBitmap bitmap;
    CSize bitmapSize;
    refused = !LoadBitmapFromMemory(data, size, bitmap, bitmapSize) || refused;
    HICON icon = nullptr;
    if (LoadIconFromMemory(data, size, icon))
        DestroyIcon(icon);
    else
        refused = true;
    return refused;
}

}  // namespace

TEST(RobustPictures, LyingAndCutPicturesDecodeOrAreRefused) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    std::vector<std::string> seeds;
    for (std::wstring path :
         {zt::test::FixtureDir(L"fixtures") + L"quad.png", zt::test::FixtureDir(L"fixtures") + L"quad.bmp",
          zt::test::FixtureDir(L"fixtures") + L"tiny.ico",
          zt::test::InstallDir() + L"\\ZTTray\\skins\\logo.png"}) {
        seeds.push_back(ReadBytes(path));
        ASSERT_FALSE(seeds.back().empty()) << Utf8(path);
    }
    // Headers that do not match their bytes are logged; pictures the decoder refuses are not.
    zt::test::ScratchDir scratch;
    LogManager::Instance()->SetLogFile(scratch.Path(L"pictures.log"));
    LogManager::Instance()->SetThreshold(1);
    LogTail log(scratch.Path(L"pictures.log"));
    {
        MutationRun run("pictures", 300, &log);
        run.Run(
            [&](int, Rng& rng) {
                std::string bytes = seeds[size_t(rng.Below(int(seeds.size())))];
                if (rng.Chance(60)) LieInHeader(bytes, rng);
                if (rng.Chance(30)) bytes.resize(size_t(rng.Below(int(bytes.size()) + 1)));
                if (rng.Chance(40)) MutateBytes(bytes, rng);
                Outcome outcome;
                outcome.rejected = Decode(bytes);
                return outcome;
            },
            false, {3386});
        EXPECT_LT(run.MemoryGrowth(), 8ll << 20);
    }
    LogManager::Destroy();
    Gdiplus::GdiplusShutdown(token);
}

// A PNG cut inside its last chunk, before its end chunk, made Wine's decoder read past the end.
TEST(RobustPictures, APngCutBeforeItsEndChunkIsRefusedBeforeAnyDecoderReadsIt) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    std::string sound = ReadBytes(zt::test::FixtureDir(L"fixtures") + L"quad.png");
    ASSERT_EQ(76u, sound.size());
    EXPECT_FALSE(Decode(sound)) << "the sound picture decodes every way";
    std::string cut = sound.substr(0, 75);
    cut.replace(68, 5, std::string("I\x7f\0\0\0", 5));  // the end chunk's type and checksum damaged
    const BYTE* data = reinterpret_cast<const BYTE*>(cut.data());
    Gdiplus::Image* image = nullptr;
    EXPECT_FALSE(LoadImageFromMemory(data, DWORD(cut.size()), FALSE, image));
    EXPECT_EQ(nullptr, image);
    CBitmap bitmap;
    CSize size;
    EXPECT_FALSE(LoadBitmapFromMemory(data, DWORD(cut.size()), bitmap, size));
    HICON icon = nullptr;
    EXPECT_FALSE(LoadIconFromMemory(data, DWORD(cut.size()), icon));
    Gdiplus::GdiplusShutdown(token);
}

// A decoder that refuses these only after taking memory keeps some of it (Wine's keeps a pointer
// for every row a PNG declares, and a row as wide as an icon's bitmap header says): they are
// refused before any decoder reads them, and decoding them again and again takes nothing.
TEST(RobustPictures, PicturesThatLieAboutTheirRowsAreRefusedWithoutTakingMemory) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    std::string png = ReadBytes(zt::test::FixtureDir(L"fixtures") + L"quad.png");
    std::string icon = ReadBytes(zt::test::FixtureDir(L"fixtures") + L"tiny.ico");
    ASSERT_EQ(76u, png.size());
    ASSERT_EQ(40u, uint8_t(icon[22])) << "the icon's picture is a bitmap";
    EXPECT_FALSE(Decode(icon)) << "the sound icon decodes every way";
    EXPECT_FALSE(Decode(IconHolding(png))) << "an icon holding the sound PNG decodes every way";
    std::string flat = FlatPng(1000, 1000);
    EXPECT_GT(4001000u / flat.size(), 1000u) << "rows compressed nearly as far as deflate goes";
    EXPECT_FALSE(Decode(flat)) << "a sound PNG compressed that far decodes every way";
    std::string wideIcon = icon;
    PutU32(wideIcon, 22 + 4, 1052688);
    const struct {
        const char* what;
        std::string bytes;
    } kCases[] = {
        {"a PNG that declares 100000 rows and holds 2", WithPngHeaderField(png, 20, 100000, 4)},
        {"an icon holding that PNG", IconHolding(WithPngHeaderField(png, 20, 100000, 4))},
        {"an icon whose bitmap header claims 1052688 pixels a row", wideIcon},
    };
    for (const auto& lie : kCases) {
        EXPECT_TRUE(Decode(lie.bytes)) << lie.what;
        long long before = PrivateBytes();
        for (int i = 0; i < 50; ++i)
            Decode(lie.bytes);
        EXPECT_LT(PrivateBytes() - before, 64 << 10) << lie.what << " took memory in 50 decodes";
    }
    Gdiplus::GdiplusShutdown(token);
}
