// The font control base: title, font, alignment and the strip image.
#include "control/ControlBaseFont.h"

#include "core/DuiSystem.h"
#include "core/ImageLoader.h"

#include <shlwapi.h>
#include "core/SkinImage.h"

namespace {

// Returns the face through the system's default-font lookup when a DuiSystem instance exists. With
// no instance, the face given is returned unchanged.
CString DefaultFace(const CString& face) {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetDefaultFontFace(face) : face;
}

// The face of a control whose skin names none, without a text made for the asking.
const CString& DefaultFace() {
    // The empty text is allocated on the heap and never deleted, so the reference returned stays
    // valid even while statics are being destroyed. It is returned only when no system instance
    // exists.
    static const CString* const none = new CString;
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetDefaultFontFace() : *none;
}

}  // namespace

// The face comes from the system default. Size, style and alignment keep their in-class values:
// 12, 0, left and top.
CControlBaseFont::CControlBaseFont(HWND owner, CDuiObject* parent)
    : CControlBase(owner, parent), fontFace_(DefaultFace()) {}

// The face given is passed through DefaultFace, so the stored face can differ from fontFace. The
// title is kept exactly as given.
CControlBaseFont::CControlBaseFont(HWND owner, CDuiObject* parent, UINT id, CRect rect,
                                   const CString& title, BOOL visible, BOOL disable, BOOL response,
                                   const CString& fontFace, int fontSize, int fontStyle)
    : CControlBase(owner, parent, id, rect, visible, disable, response), title_(title),
      fontFace_(DefaultFace(fontFace)), fontSize_(fontSize), fontStyle_(fontStyle) {}

// Drops the strip image before CControlBase's destructor runs.
CControlBaseFont::~CControlBaseFont() {
    FreeImage();
}

// ---- attributes ----

const AttributeTable& CControlBaseFont::Attributes() {
    using namespace Attr;
    typedef CControlBaseFont C;
    // Built once, on the first call, from the base class's table plus these rows. Each row names
    // an attribute, how its value is read and the setter that applies it.
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"title",     StringRef, [](C& c, const CString& v) { c.title_ = v; }},
        {L"font",      Text,      [](C& c, const CString& v) { return c.SetFontEntry(v) != FALSE; },
                                  AnswerLoading | RefuseEmpty},
        {L"fontname",  StringRef, [](C& c, const CString& v) { c.fontFace_ = v; }},
        {L"fontwidth", Number,    [](C& c, int n) { c.fontSize_ = n; }},
        {L"valign",    Text,      [](C& c, const CString& v) {
             // CString == compares case-sensitively, so the text must be exactly "top", "middle"
             // or "bottom". Any other text leaves vAlign_ as it was and answers false.
             static const struct { LPCWSTR name; UINT align; } kAligns[] = {
                 {L"top", VALIGN_TOP}, {L"middle", VALIGN_MIDDLE}, {L"bottom", VALIGN_BOTTOM}};
             for (const auto& a : kAligns) {
                 if (v == a.name) { c.vAlign_ = a.align; return true; }
             }
             return false;
         }, AnswerZero},
        {L"align",     Text,      [](C& c, const CString& v) {
             // The same lookup for the horizontal axis. For example, "center" sets hAlign_ to
             // HALIGN_CENTER (0x4000), while "Center" matches nothing.
             static const struct { LPCWSTR name; UINT align; } kAligns[] = {
                 {L"left", HALIGN_LEFT}, {L"center", HALIGN_CENTER}, {L"right", HALIGN_RIGHT}};
             for (const auto& a : kAligns) {
                 if (v == a.name) { c.hAlign_ = a.align; return true; }
             }
             return false;
         }, AnswerZero},
        {L"image",     Text,      [](C& c, const CString& v) { return c.SetImageReference(v) != FALSE; },
                                  AnswerLoading | RefuseEmpty},
        {L"skin",      Text,      [](C& c, const CString& v) {
             // The skin name is first resolved to a file by the system. With no system instance,
             // the attribute fails and the image is left alone.
             DuiSystem* system = DuiSystem::Instance();
             return system != nullptr && c.SetImageReference(system->GetImageFile(v));
         }, AnswerLoading},
        {L"img-count", Number,    [](C& c, int n) { c.SetImageCount(n); }},
    });
    return table;
}

HRESULT CControlBaseFont::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CControlBaseFont::SetFontEntry(const CString& name) {
    DuiFontInfo font;
    DuiSystem* system = DuiSystem::Instance();
    // A missing system or an unknown entry name changes nothing and answers FALSE.
    if (system == nullptr || !system->GetFont(name, font)) {
        return FALSE;
    }
    // The entry's face goes through DefaultFace just as a constructor's face does.
    fontFace_ = DefaultFace(font.strFont);
    fontSize_ = font.nFontSize;
    fontStyle_ = font.nFontStyle;
    return TRUE;
}

// ---- title, font, alignment ----

void CControlBaseFont::SetTitle(const CString& title) {
    title_ = title;
}

CString CControlBaseFont::GetTitle() {
    return title_;
}

// SetTitle is virtual, so a subclass's override runs here before the repaint.
void CControlBaseFont::SetControlTitle(const CString& title) {
    SetTitle(title);
    UpdateControl(TRUE);
}

void CControlBaseFont::SetAlign(UINT hAlign, UINT vAlign) {
    // Repaints only when the pair really changes, so setting the same alignment again costs
    // nothing.
    if (hAlign != hAlign_ || vAlign != vAlign_) {
        hAlign_ = hAlign;
        vAlign_ = vAlign;
        UpdateControl(TRUE);
    }
}

void CControlBaseFont::SetHAlign(UINT hAlign) {
    // Both single-axis setters go through the virtual SetAlign and keep the other axis as it is.
    SetAlign(hAlign, vAlign_);
}

void CControlBaseFont::SetVAlign(UINT vAlign) {
    SetAlign(hAlign_, vAlign);
}

void CControlBaseFont::SetFont(const CString& face, int size, int style) {
    // Repaints only when the face, size or style differs.
    if (face != fontFace_ || size != fontSize_ || style != fontStyle_) {
        fontFace_ = DefaultFace(face);
        fontSize_ = size;
        fontStyle_ = style;
        UpdateControl(TRUE);
    }
}

int CControlBaseFont::GetGDIHAlign() const {
    // For example, HALIGN_CENTER (0x4000) gives 1 and HALIGN_RIGHT gives 2. Left, or any other
    // value, gives 0.
    return hAlign_ == HALIGN_CENTER ? 1 : hAlign_ == HALIGN_RIGHT ? 2 : 0;
}

int CControlBaseFont::GetGDIVAlign() const {
    // VALIGN_MIDDLE gives 4 and VALIGN_BOTTOM gives 8. Top, or any other value, gives 0.
    return vAlign_ == VALIGN_MIDDLE ? 4 : vAlign_ == VALIGN_BOTTOM ? 8 : 0;
}

// ---- the strip image ----

void CControlBaseFont::SetImageCount(int count) {
    // For example, a count of 0 or -3 becomes 1. Frames already cut keep their width; only the
    // next CutIntoFrames uses the new count.
    frameCount_ = count < 1 ? 1 : count;
}

void CControlBaseFont::FreeImage() {
    image_.Reset();
}

// Takes a loaded image (or none) and cuts it into the frames.
BOOL CControlBaseFont::TakeImage(Gdiplus::Image* image) {
    // The old image is dropped first, so a refused image leaves the control with none.
    FreeImage();
    // The control owns whatever it is handed, even what it refuses: a null image or one whose GDI+
    // status is not Ok is deleted here.
    if (image == nullptr || image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return FALSE;
    }
    image_.Reset(image);
    return CutIntoFrames();
}

// A shared picture is kept as its pixels: its image is made when the control first draws it.
BOOL CControlBaseFont::TakePicture(const SkinCache::Picture& picture) {
    // Without shared pixels, the picture's own copy is taken as a plain image, with TakeImage's
    // ownership rules.
    if (picture.pixels == nullptr) {
        return TakeImage(picture.copy);
    }
    image_.Reset(picture.pixels);
    return CutIntoFrames();
}

// The frames of the picture just taken: its height, and its width shared among them.
BOOL CControlBaseFont::CutIntoFrames() {
    frameHeight_ = image_.Height();
    // For example, a 400x30 strip with 4 frames gives 100x30 frames, and 402 wide also gives 100,
    // dropping the remainder. The guard repeats SetImageCount's clamp because frameCount_ is
    // protected and can be set directly.
    frameWidth_ = image_.Width() / (frameCount_ < 1 ? 1 : frameCount_);
    // Every image that reaches here is cut and repainted, so the answer is always TRUE.
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CControlBaseFont::SetImage(const CString& file) {
    FreeImage();
    return TakeImage(LoadSkinImageFile(file, useColourManagement_));
}

BOOL CControlBaseFont::SetImageFromResource(UINT id, LPCWSTR type) {
    FreeImage();
    Gdiplus::Image* image = nullptr;
    // Success is judged from the image pointer alone: TakeImage refuses a null pointer or a bad
    // status.
    LoadImageFromResource(id, type, useColourManagement_, image);
    return TakeImage(image);
}

BOOL CControlBaseFont::SetImageReference(const CString& reference) {
    SkinCache::Picture picture;
    // The && keeps the current image when the reference resolves to nothing. Only a resolved
    // picture goes on to replace it.
    return LoadReferencedPicture(reference, useColourManagement_, picture) && TakePicture(picture);
}
