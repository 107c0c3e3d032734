// Pictures whose headers claim more bytes than the file holds are refused before any decoder
// reads them, from memory and from a file, while the sound fixtures still load.
#include "core/ImageLoader.h"

#include "DrawTestKit.h"
#include "fixtures/DrawFixtures.h"

#include <cstring>
#include <functional>

namespace {

// Writes value as four little-endian bytes starting at offset at, so 0x12345678 becomes 78 56 34
// 12; there is no bounds check, so the caller must keep at + 4 within the string.
void Set32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
}

// Same as Set32 but most significant byte first, the order PNG uses for chunk lengths.
void Set32BigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = char((value >> (8 * (3 - i))) & 0xFF);
    }
}

// One tampering case: mutate edits the fixture's bytes in place, and extension names the temporary
// file so the file loaders see the type they expect.
struct Lie {
    const char* what;
    UINT id;
    LPCWSTR type;
    LPCWSTR extension;
    std::function<void(std::string&)> mutate;
};

// BMP offsets 10, 14 and 22 are the pixel-data offset, info-header size and height; PNG offset 8
// is the first chunk's length after the 8-byte signature; ICO 6 + 12 is the first directory
// entry's image offset, and bytes 4 and 5 are the entry count, set here to 0x7FFF.
const Lie kLies[] = {
    {"BMP pixel offset past the end", IDR_QUAD_BMP, L"BMP", L".bmp",
     [](std::string& b) { Set32(b, 10, uint32_t(b.size()) + 4096); }},
    {"BMP rows beyond the end", IDR_QUAD_BMP, L"BMP", L".bmp",
     [](std::string& b) { Set32(b, 22, 40000); }},
    {"BMP header larger than the file", IDR_QUAD_BMP, L"BMP", L".bmp",
     [](std::string& b) { Set32(b, 14, 0x7FFFFFF0); }},
    {"PNG header chunk longer than the file", IDR_QUAD_PNG, L"PNG", L".png",
     [](std::string& b) { Set32BigEndian(b, 8, 0x7FFFFFF0); }},
    {"ICO picture past the end", IDR_TINY_ICO_FILE, L"ICOFILE", L".ico",
     [](std::string& b) { Set32(b, 6 + 12, uint32_t(b.size()) + 100); }},
    {"ICO entries past the end", IDR_TINY_ICO_FILE, L"ICOFILE", L".ico",
     [](std::string& b) { b[4] = char(0xFF); b[5] = char(0x7F); }},
};

class PictureHeaders : public GdiplusTest {};

TEST_F(PictureHeaders, HeadersThatClaimMoreThanTheFileAreRefusedFromMemoryAndFile) {
    for (const Lie& lie : kLies) {
        SCOPED_TRACE(lie.what);
        std::string bytes = FixtureBytes(lie.id, lie.type);
        // Every mutation writes no further than byte 25, so a fixture of more than 30 bytes keeps
        // all writes in range.
        ASSERT_GT(bytes.size(), 30u);
        lie.mutate(bytes);
        const BYTE* data = reinterpret_cast<const BYTE*>(bytes.data());
        DWORD size = DWORD(bytes.size());

        Gdiplus::Image* image = nullptr;
        EXPECT_FALSE(LoadImageFromMemory(data, size, FALSE, image));
        // A refused load must also leave the out pointer null.
        EXPECT_EQ(nullptr, image);
        CBitmap bitmap;
        CSize bitmapSize;
        EXPECT_FALSE(LoadBitmapFromMemory(data, size, bitmap, bitmapSize));
        HICON icon = nullptr;
        EXPECT_FALSE(LoadIconFromMemory(data, size, icon));

        // The same tampered bytes go through the file loaders too.
        std::wstring path = WriteTempFile(bytes, lie.extension);
        EXPECT_FALSE(LoadImageFromFile(path.c_str(), FALSE, image));
        EXPECT_FALSE(LoadBitmapFromFile(path.c_str(), bitmap, bitmapSize));
        DeleteFileW(path.c_str());
    }
}

// Control case: the untouched fixtures decode, so the refusals above are not a loader failing on
// everything.
TEST_F(PictureHeaders, SoundPicturesStillLoad) {
    const struct {
        UINT id;
        LPCWSTR type;
    } kSound[] = {{IDR_QUAD_BMP, L"BMP"}, {IDR_QUAD_PNG, L"PNG"}, {IDR_TINY_ICO_FILE, L"ICOFILE"}};
    for (const auto& sound : kSound) {
        std::string bytes = FixtureBytes(sound.id, sound.type);
        Gdiplus::Image* image = nullptr;
        EXPECT_TRUE(LoadImageFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()),
                                        FALSE, image));
        ASSERT_NE(nullptr, image);
        EXPECT_GT(image->GetWidth(), 0u);
        // The caller owns the decoded image.
        delete image;
    }
}

}  // namespace
