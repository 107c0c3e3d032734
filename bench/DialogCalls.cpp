// Counting the toolkit's system calls by kind through the program's import table.
#include "DialogCalls.h"

#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <cstring>

namespace bench {

namespace {

// There is one running total per kind, shared by every counter and never reset. DialogCalls
// reports differences, so earlier totals do not enter a later count. The totals are atomic because
// a patched import can be called from any thread of the process.
std::atomic<long> g_counts[CallCounts::kKinds];

#ifdef _WIN64

// One counter per imported function: Id tells functions of the same type apart, Kind is what
// the call counts as.
template <int Id, int Kind, typename F>
struct Counter;

// The specialisation is on the function pointer type, so Call has the same signature and calling
// convention as the import it takes over.
template <int Id, int Kind, typename R, typename... A>
struct Counter<Id, Kind, R(WINAPI*)(A...)> {
    typedef R(WINAPI* Function)(A...);
    // Redirect fills this with the address the import slot held. Call is only reached through a
    // slot Redirect has patched, so original is set by then.
    static Function original;
    static R WINAPI Call(A... arguments) {
        // The count is taken before the call, so a call that fails still counts.
        ++g_counts[Kind];
        return original(arguments...);
    }
};

template <int Id, int Kind, typename R, typename... A>
typename Counter<Id, Kind, R(WINAPI*)(A...)>::Function Counter<Id, Kind, R(WINAPI*)(A...)>::original =
    nullptr;

// Points every import of that name in the program's table at the counter; the original is kept.
void Redirect(const char* name, void* counter, void** original) {
    // GetModuleHandleW(nullptr) is the executable itself, so only its import table changes.
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module with no import directory has nothing to patch.
    if (directory.VirtualAddress == 0) {
        return;
    }
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         module->Name != 0; ++module) {
        // Without the name thunks the import names cannot be read, so such a module is skipped.
        if (module->OriginalFirstThunk == 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        // The name list and the slot list run side by side and both end at a zero entry.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) {
                continue;
            }
            DWORD old = 0;
            // The slot's page is made writable only for the write, and its old protection is then
            // put back.
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(counter);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
        }
    }
}

// The function pointer argument serves only to deduce F, the type Counter needs. The address
// actually called comes from the table.
template <int Id, int Kind, typename F>
void Count(const char* name, F) {
    typedef Counter<Id, Kind, F> C;
    Redirect(name, reinterpret_cast<void*>(&C::Call), reinterpret_cast<void**>(&C::original));
}

// __COUNTER__ gives each use a distinct Id, so imports that share one signature still get separate
// Counters and separate original slots.
#define ZT_COUNT(kind, function) Count<__COUNTER__, CallCounts::kind>(#function, &function)

void RedirectAll() {
    using namespace Gdiplus::DllExports;
    ZT_COUNT(kFilesOpened, CreateFileW);
    ZT_COUNT(kWindowsMade, CreateWindowExW);
    ZT_COUNT(kGdiplusPictures, GdipDrawImageRectRectI);
    ZT_COUNT(kGdiplusPictures, GdipDrawImageRectRect);
    ZT_COUNT(kGdiplusPictures, GdipDrawImageRectI);
    ZT_COUNT(kGdiplusPictures, GdipDrawImageI);
    ZT_COUNT(kGdiplusPictures, GdipDrawImagePointsRectI);
    ZT_COUNT(kGdiplusTexts, GdipDrawString);
    // Building a path from text and measuring text are counted together, as outlines.
    ZT_COUNT(kGdiplusOutlines, GdipAddPathString);
    ZT_COUNT(kGdiplusOutlines, GdipMeasureString);
    ZT_COUNT(kGdiplusFills, GdipFillRectangleI);
    ZT_COUNT(kGdiplusFills, GdipFillRectangle);
    ZT_COUNT(kGdiplusFills, GdipDrawRectangleI);
    ZT_COUNT(kGdiplusFills, GdipFillPath);
    ZT_COUNT(kGdiplusCanvases, GdipCreateFromHDC);
    ZT_COUNT(kGdiplusCanvases, GdipGetImageGraphicsContext);
    ZT_COUNT(kGdiplusDecodes, GdipCreateBitmapFromStream);
    ZT_COUNT(kGdiplusDecodes, GdipLoadImageFromStream);
    ZT_COUNT(kGdiplusDecodes, GdipLoadImageFromStreamICM);
    ZT_COUNT(kGdiplusCopies, GdipCloneImage);
    ZT_COUNT(kGdiplusViews, GdipCreateBitmapFromScan0);
    // A function the program does not import finds no slot and counts zero.
    ZT_COUNT(kGdiBlits, BitBlt);
    ZT_COUNT(kGdiBlits, StretchBlt);
    ZT_COUNT(kGdiBlends, AlphaBlend);
    ZT_COUNT(kGdiBitmaps, CreateDIBSection);
    ZT_COUNT(kGdiBitmaps, CreateCompatibleBitmap);
    ZT_COUNT(kGdiTexts, ExtTextOutW);
    ZT_COUNT(kGdiTexts, DrawTextW);
}

#else

// 32-bit builds count nothing: only the 64-bit benchmark runs here.
void RedirectAll() {}

#endif

// The order must follow CallCounts::Kind, because Text indexes this table by kind.
const char* const kNames[CallCounts::kKinds] = {
    "files opened", "windows made",       "GDI+ pictures drawn", "GDI+ texts drawn",    "GDI+ text outlines",
    "GDI+ shapes",  "GDI+ graphics made", "pictures decoded",    "GDI+ picture copies", "GDI+ bitmap views",
    "GDI blits",    "GDI alpha blends",   "GDI bitmaps made",    "GDI ExtTextOut (texts, solid fills)",
};

}  // namespace

std::string CallCounts::Text() const {
    std::string text;
    for (int kind = 0; kind < kKinds; ++kind) {
        // Kinds with a zero count are left out, so "none" means no watched call was made at all.
        if (counts[kind] != 0) {
            text +=
                (text.empty() ? "" : ", ") + std::string(kNames[kind]) + " " + std::to_string(counts[kind]);
        }
    }
    return text.empty() ? "none" : text;
}

DialogCalls::DialogCalls() {
    // The static is initialised once, so RedirectAll runs on the first object only, and later
    // objects reuse the patched table.
    static bool redirected = (RedirectAll(), true);
    (void)redirected;
    for (int kind = 0; kind < CallCounts::kKinds; ++kind) {
        // This takes a snapshot of the totals for Counted to subtract. A total of 7 here and 12
        // later reports 5.
        start_.counts[kind] = g_counts[kind];
    }
}

CallCounts DialogCalls::Counted() const {
    CallCounts counted;
    for (int kind = 0; kind < CallCounts::kKinds; ++kind) {
        counted.counts[kind] = g_counts[kind] - start_.counts[kind];
    }
    return counted;
}

}  // namespace bench
