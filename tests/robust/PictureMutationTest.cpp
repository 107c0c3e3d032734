// Pictures with truncated or lying PNG, BMP and ICO headers and huge dimensions, decoded as the
// toolkit decodes skin pictures (an image drawn once, a bitmap, an icon): nothing crashes, hangs
// or grows. The loaders refuse without a log line, as their callers expect.
#include "MutationKit.h"

#include <gtest/gtest.h>

#include "core/ImageLoader.h"
#include "core/LogManager.h"
#include "TestKit.h"

using namespace zt::robust;

namespace {

void PutBigU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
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
        EXPECT_LT(run.MemoryGrowth(), 48ll << 20);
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
