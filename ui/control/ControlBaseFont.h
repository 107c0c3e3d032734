// The base of every control that shows a title, a font or a strip image: the title, the font
// face, size and style, the alignment, and an image of equal frames side by side.
#pragma once

#include "control/ControlBase.h"
#include "control/ControlPicture.h"
#include "core/SkinCache.h"

#include <gdiplus.h>

enum {
    HALIGN_LEFT = 0,
    HALIGN_CENTER = 0x4000,
    HALIGN_RIGHT = 0x8000,
    VALIGN_TOP = 0,
    VALIGN_MIDDLE = 0x1000,
    VALIGN_BOTTOM = 0x2000,
};

class CControlBaseFont : public CControlBase {
public:
    CControlBaseFont(HWND owner, CDuiObject* parent);
    CControlBaseFont(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title,
                     BOOL visible = TRUE, BOOL disable = FALSE, BOOL response = TRUE,
                     const CString& fontFace = L"", int fontSize = 12, int fontStyle = 0);
    ~CControlBaseFont() override;

    // CDuiObject:
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // Operations each font control may refine, in this order.
    virtual void SetTitle(const CString& title);
    virtual CString GetTitle();
    virtual void SetAlign(UINT hAlign, UINT vAlign);
    virtual void SetHAlign(UINT hAlign);
    virtual void SetVAlign(UINT vAlign);
    virtual void SetFont(const CString& face, int size, int style);
    virtual BOOL SetImage(const CString& file);
    virtual BOOL SetImageFromResource(UINT id, LPCWSTR type);

    // The strip image a skin reference names ("skin:" name, file, or resource id as "PNG" then
    // "BMP"). FALSE, with the image kept, when the reference names nothing; FALSE, with no image,
    // when the picture does not load.
    BOOL SetImageReference(const CString& reference);
    // SetTitle, then a repaint when visible.
    void SetControlTitle(const CString& title);
    // The number of frames the next image is cut into; a count below 1 counts as 1.
    void SetImageCount(int count);
    // The alignment as the text-offset routine reads it: 1 centre, 2 right / 4 middle, 8 bottom.
    int GetGDIHAlign() const;
    int GetGDIVAlign() const;

    const CString& GetFontFace() const { return fontFace_; }
    int GetFontSize() const { return fontSize_; }
    int GetFontStyle() const { return fontStyle_; }
    Gdiplus::Image* GetImage() const { return image_.Get(); }
    int GetFrameCount() const { return frameCount_; }
    CSize GetFrameSize() const { return CSize(frameWidth_, frameHeight_); }

protected:
    static const AttributeTable& Attributes();

    CString title_;
    CString fontFace_;
    int fontSize_ = 12;
    int fontStyle_ = 0;                // 1 bold, 2 italic, 4 underline, 8 strikeout
    UINT hAlign_ = HALIGN_LEFT;
    UINT vAlign_ = VALIGN_TOP;
    ControlPicture image_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int frameCount_ = 4;

private:
    void FreeImage();
    BOOL TakeImage(Gdiplus::Image* image);
    BOOL TakePicture(const SkinCache::Picture& picture);
    BOOL CutIntoFrames();
    BOOL SetFontEntry(const CString& name);
};
