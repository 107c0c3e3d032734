// Pictures loaded from a file, a memory block and a resource, checked by their pixels.
#include "core/ImageLoader.h"

#include "DrawTestKit.h"
#include "fixtures/DrawFixtures.h"

#include <functional>
#include <memory>

namespace {

// Every canvas starts grey, so a pixel still grey shows where nothing was drawn, and transparent
// pixels of a picture let the grey through.
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

// Where a loader takes the fixture from.
enum class Source { File, Memory, Resource };

struct Fixture {
    UINT id;
    LPCWSTR type;
    LPCWSTR extension;
    uint32_t bottomRight;   // the fourth pixel as drawn on grey
};

const Fixture kPng = {IDR_QUAD_PNG, L"PNG", L".png", Rgb(kGrey)};   // transparent: the grey shows
const Fixture kBmp = {IDR_QUAD_BMP, L"BMP", L".bmp", 0xFFFFFF};

// Runs load(file path, bytes) for the fixture taken from the given source.
class SourceFiles {
public:
    // bytes_ is declared before path_, so it is filled first and WriteTempFile can read it in the
    // initializer list; swapping the two declarations would write the file from an empty string.
    explicit SourceFiles(const Fixture& fixture)
        : bytes_(FixtureBytes(fixture.id, fixture.type)), path_(WriteTempFile(bytes_, fixture.extension)) {}
    // The temporary file lives as long as this object, so it must outlive every load that reads
    // from Path().
    ~SourceFiles() { ::DeleteFileW(path_.c_str()); }

    const std::wstring& Path() const { return path_; }
    const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(bytes_.data()); }
    DWORD Size() const { return DWORD(bytes_.size()); }

private:
    std::string bytes_;
    std::wstring path_;
};

// The resource source ignores files and reads the fixture's id and type directly, while the file
// and memory sources read the copy that SourceFiles wrote; a value outside the enum gives FALSE
// and leaves image as it was.
BOOL LoadImageFrom(Source source, const Fixture& fixture, const SourceFiles& files, Gdiplus::Image*& image)
{
    switch (source) {
    case Source::File: return LoadImageFromFile(files.Path().c_str(), FALSE, image);
    case Source::Memory: return LoadImageFromMemory(files.Bytes(), files.Size(), FALSE, image);
    case Source::Resource: return LoadImageFromResource(fixture.id, fixture.type, FALSE, image);
    }
    return FALSE;
}

// The resource loader takes the resource type as its last argument, unlike the image loader, where
// it comes second.
BOOL LoadBitmapFrom(Source source, const Fixture& fixture, const SourceFiles& files, CBitmap& bitmap, CSize& size)
{
    switch (source) {
    case Source::File: return LoadBitmapFromFile(files.Path().c_str(), bitmap, size);
    case Source::Memory: return LoadBitmapFromMemory(files.Bytes(), files.Size(), bitmap, size);
    case Source::Resource: return LoadBitmapFromResource(fixture.id, bitmap, size, fixture.type);
    }
    return FALSE;
}

// Checks the 2x2 block whose top-left corner is (x, y): the first three pixels are fixed for both
// fixtures, and only the bottom-right one depends on the fixture.
void ExpectQuad(const Canvas& canvas, int x, int y, uint32_t bottomRight)
{
    EXPECT_EQ(0xFF0000u, canvas.At(x, y));
    EXPECT_EQ(0x00FF00u, canvas.At(x + 1, y));
    EXPECT_EQ(0x0000FFu, canvas.At(x, y + 1));
    EXPECT_EQ(bottomRight, canvas.At(x + 1, y + 1));
}

// Zero width and height with DI_NORMAL draw the icon at its own size on a 20x20 grey canvas, so a
// pixel outside the icon reads as grey.
uint32_t IconPixel(HICON icon, int x, int y)
{
    Canvas canvas(20, 20, kGrey);
    ::DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    return canvas.At(x, y);
}

// GetIconInfo hands back bitmaps that the caller must delete; hbmColor is null for a monochrome
// icon, so the mask is measured instead, and a failed call gives an empty size.
CSize IconSize(HICON icon)
{
    ICONINFO info = {};
    if (!::GetIconInfo(icon, &info))
        return CSize();
    BITMAP bitmap = {};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return CSize(bitmap.bmWidth, bitmap.bmHeight);
}

const Source kSources[] = {Source::File, Source::Memory, Source::Resource};
// Indexed by int(source), so the order must match the order of the Source enum.
const char* const kSourceNames[] = {"file", "memory", "resource"};

class ImageLoaderTest : public GdiplusTest {};

TEST_F(ImageLoaderTest, PngAndBmpLoadFromEverySourceWithTheirPixels)
{
    // Each fixture is written to disk once, and all three sources reuse that copy.
    for (const Fixture* fixture : {&kPng, &kBmp}) {
        SourceFiles files(*fixture);
        for (Source source : kSources) {
            SCOPED_TRACE(testing::Message() << kSourceNames[int(source)] << " " << fixture->extension);
            Gdiplus::Image* image = nullptr;
            ASSERT_TRUE(LoadImageFrom(source, *fixture, files, image));
            // Ownership is taken only after the load reported success, so a failing ASSERT returns
            // before there is anything to free.
            std::unique_ptr<Gdiplus::Image> owned(image);
            ASSERT_EQ(Gdiplus::Ok, image->GetLastStatus());
            EXPECT_EQ(2u, image->GetWidth());
            EXPECT_EQ(2u, image->GetHeight());

            Canvas canvas(8, 8, kGrey);
            Gdiplus::Graphics graphics(canvas.Dc());
            // Nearest-neighbour sampling with half-pixel offset maps each source pixel onto
            // exactly one canvas pixel; without these settings the edge pixels would blend with
            // the grey and the exact colour checks would fail.
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
            graphics.DrawImage(image, Gdiplus::Rect(3, 4, 2, 2), 0, 0, 2, 2, Gdiplus::UnitPixel);
            // A synchronous flush makes sure GDI+ has finished drawing on the DC before its pixels
            // are read.
            graphics.Flush(Gdiplus::FlushIntentionSync);
            ExpectQuad(canvas, 3, 4, fixture->bottomRight);
            // (2, 4) is the left neighbour of the drawn block; staying grey proves the picture did
            // not spill beyond its 2x2 target.
            EXPECT_EQ(Rgb(kGrey), canvas.At(2, 4));
        }
    }
}

TEST_F(ImageLoaderTest, FileIsNotKeptOpen)
{
    SourceFiles files(kPng);
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadImageFromFile(files.Path().c_str(), FALSE, image));
    std::unique_ptr<Gdiplus::Image> owned(image);
    // Share mode 0 asks for exclusive access, which succeeds only when no other handle is open on
    // the file, so the loader must have let go of it while the image is still alive.
    HANDLE exclusive = ::CreateFileW(files.Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, exclusive);
    ::CloseHandle(exclusive);
}

TEST_F(ImageLoaderTest, MissingPicturesGiveFalseAndNoImage)
{
    const BYTE garbage[] = {1, 2, 3};
    const std::function<BOOL(Gdiplus::Image*&)> cases[] = {
        [](Gdiplus::Image*& image) { return LoadImageFromResource(999, L"PNG", FALSE, image); },
        [](Gdiplus::Image*& image) { return LoadImageFromResource(IDR_QUAD_PNG, L"BMP", FALSE, image); },
        [](Gdiplus::Image*& image) { return LoadImageFromFile(L"C:\\no\\such\\picture.png", FALSE, image); },
        [](Gdiplus::Image*& image) { return LoadImageFromMemory(nullptr, 0, FALSE, image); },
    };
    for (const auto& load : cases) {
        // The pointer starts as a non-null value, so the check below proves that a failed load
        // writes nullptr rather than leaving the pointer untouched.
        Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_FALSE(load(image));
        EXPECT_EQ(nullptr, image);
    }
    // Bytes that are no picture still give an image object, whose status tells.
    Gdiplus::Image* image = nullptr;
    // Three bytes that form no picture still make the call return TRUE with an object, so callers
    // must check GetLastStatus as well as the returned value.
    EXPECT_TRUE(LoadImageFromMemory(garbage, sizeof garbage, FALSE, image));
    ASSERT_NE(nullptr, image);
    EXPECT_NE(Gdiplus::Ok, image->GetLastStatus());
    delete image;
}

TEST_F(ImageLoaderTest, BitmapsLoadFromEverySourceWithTransparencyAsBlack)
{
    for (const Fixture* fixture : {&kPng, &kBmp}) {
        SourceFiles files(*fixture);
        for (Source source : kSources) {
            SCOPED_TRACE(testing::Message() << kSourceNames[int(source)] << " " << fixture->extension);
            CBitmap bitmap;
            CSize size;
            ASSERT_TRUE(LoadBitmapFrom(source, *fixture, files, bitmap, size));
            EXPECT_EQ(CSize(2, 2), size);
            CSize measured;
            ASSERT_TRUE(GetBitmapSize(bitmap, measured));
            EXPECT_EQ(CSize(2, 2), measured);

            Canvas canvas(4, 4, kGrey);
            HDC memory = ::CreateCompatibleDC(canvas.Dc());
            // The previous object is selected back into the DC before DeleteDC, so the bitmap is
            // never left selected into a deleted DC.
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            ::BitBlt(canvas.Dc(), 1, 1, 2, 2, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
            // Bitmap loading drops alpha: the PNG's transparent pixel comes out as 0x000000
            // instead of the grey background, while the BMP's opaque pixel stays 0xFFFFFF.
            ExpectQuad(canvas, 1, 1, fixture == &kPng ? 0x000000u : 0xFFFFFFu);
        }
    }
}

TEST_F(ImageLoaderTest, BitmapFailuresLeaveTheBitmapAlone)
{
    CBitmap bitmap;
    // The size starts at 7x7 so the test can check that none of the three failures writes to it.
    CSize size(7, 7);
    EXPECT_FALSE(GetBitmapSize(bitmap, size));
    EXPECT_FALSE(LoadBitmapFromResource(999, bitmap, size, L"PNG"));
    EXPECT_FALSE(LoadBitmapFromFile(L"C:\\no\\such\\picture.bmp", bitmap, size));
    EXPECT_EQ(nullptr, bitmap.GetSafeHandle());
    EXPECT_EQ(CSize(7, 7), size);
}

TEST_F(ImageLoaderTest, IconsFromMemoryResourceAndFile)
{
    const std::string png = FixtureBytes(IDR_QUAD_PNG, L"PNG");
    HICON fromMemory = nullptr;
    ASSERT_TRUE(LoadIconFromMemory(reinterpret_cast<const BYTE*>(png.data()), DWORD(png.size()), fromMemory));
    EXPECT_EQ(CSize(2, 2), IconSize(fromMemory));
    EXPECT_EQ(0xFF0000u, IconPixel(fromMemory, 0, 0));
    ::DestroyIcon(fromMemory);

    HICON fromResource = nullptr;
    ASSERT_TRUE(LoadIconFromResource(IDI_TINY, fromResource));
    EXPECT_EQ(0x204080u, IconPixel(fromResource, 8, 8));
    // The one-argument overload returns the handle directly, and an unknown id gives nullptr.
    EXPECT_EQ(nullptr, LoadIconFromResource(999));

    // The icon file is written from an ICOFILE resource, and GetFileIcon reads it back from disk;
    // it is expected to give the same pixel at (8, 8) as the icon loaded from the resource.
    const std::wstring path = WriteTempFile(FixtureBytes(IDR_TINY_ICO_FILE, L"ICOFILE"), L".ico");
    HICON fromFile = nullptr;
    EXPECT_TRUE(GetFileIcon(path.c_str(), fromFile));
    EXPECT_EQ(0x204080u, IconPixel(fromFile, 8, 8));
    ::DestroyIcon(fromFile);
    ::DeleteFileW(path.c_str());
}

}  // namespace
