// The area, frame and rectangle: attributes and drawing through the paint cache. A look that a
// skin changes at run time repaints at once.
#include "control/Area.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"

#include <gdiplus.h>

#include <functional>

using namespace ControlLooks;

namespace {

// Loading, the dialog paints the whole window later; at run time the look changes now.
void Restyled(CControlBase& control, BOOL loading) {
    if (!loading) {
        control.UpdateControl(TRUE);
    }
}

// A shape painted with GDI+ into the control's one paint-cache cell when the cache is not valid,
// then shown from there.
void DrawShape(CControlBase& control, CDC& dc, const CRect& rect, BOOL cacheValid,
               const std::function<void(Gdiplus::Graphics&, int cx, int cy)>& paint) {
    // Painting happens only when the cache is stale and one cell could be prepared. ShowCell runs
    // either way, so a valid cache is shown again without repainting.
    if (!cacheValid && PrepareCells(control, dc, rect, 1)) {
        CacheCanvas canvas(control);
        // The painter gets only the width and height, so each shape is drawn from the cell's own
        // origin and not from the control's position in the window.
        paint(canvas.Graphics(), rect.Width(), rect.Height());
    }
    ShowCell(control, dc, rect, 0);
}

}  // namespace

DuiArgb ParseShapeColor(const CString& text) {
    // Any comma selects the component form. For example, "255,0,0" goes to ParseColor, while
    // "FF0000" goes to ParseHexColor.
    return text.Find(L',') >= 0 ? ParseColor(text, 0) : ParseHexColor(text);
}

// ---- area ----

CArea::CArea(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

// Both transparencies are clamped here as the attribute entries clamp them, so 150 becomes 100 and
// -5 becomes 0. The frame's constructor stores its values unclamped.
CArea::CArea(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible,
             int beginTransparency, int endTransparency, COLORREF colour)
    : CControlBase(owner, parent, id, rect, visible, FALSE, FALSE),
      beginTransparency_(Clamp(beginTransparency, 0, 100)),
      endTransparency_(Clamp(endTransparency, 0, 100)), colour_(colour) {}

const AttributeTable& CArea::Attributes() {
    using namespace Attr;
    typedef CArea C;
    // The table is static: it is built once, on the first call, from the control base's entries
    // followed by this class's own.
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"color", Raw, [](C& c, const CString& v, BOOL loading) -> HRESULT {
             c.colour_ = ParseHexColorRef(v);
             Restyled(c, loading);
             // This answers 1 whatever the text held, so an unreadable colour still counts as
             // taken.
             return 1;
         }},
        TransparencyEntry(L"begin-transparent", &C::beginTransparency_),
        TransparencyEntry(L"end-transparent", &C::endTransparency_),
    });
    return table;
}

// A transparency in percent, limited to 0 .. 100; a text without digits reads as 0.
AttributeTable::Entry CArea::TransparencyEntry(LPCWSTR name, int CArea::*field) {
    return {name, Attr::Raw, [field](CArea& c, const CString& v, BOOL loading) -> HRESULT {
                int n = 0;
                // The result of Read is not checked, so n keeps its starting 0 when nothing is
                // read; "120" ends up stored as 100.
                Attr::NumberKind::Read(v, n);
                c.*field = Clamp(n, 0, 100);
                Restyled(c, loading);
                return 1;
            }};
}

HRESULT CArea::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

void CArea::DrawControl(CDC& dc, const CRect&) {
    int cx = rect_.Width();
    int cy = rect_.Height();
    // The wash is a memory DC of the control's size filled with the solid colour. It is then
    // blended into the cache, fading from the begin to the end transparency down the height.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, 1)) {
        CDC wash;
        CBitmap bitmap;
        if (wash.CreateCompatibleDC(&dc) && bitmap.CreateCompatibleBitmap(&dc, cx, cy)) {
            // The bitmap is selected in only while the wash is drawn. The replaced object goes
            // back before the DC and bitmap are destroyed, because GDI cannot delete a bitmap that
            // is still selected into a DC.
            HGDIOBJ replaced = wash.SelectObject(&bitmap);
            wash.FillSolidRect(0, 0, cx, cy, colour_);
            // The transition covers the whole cell at its origin, matching the cx by cy bitmap, so
            // the cell holds the wash for the full control.
            DrawVerticalTransition(GetCacheDC(), wash, CRect(0, 0, cx, cy), CPoint(0, 0),
                                   beginTransparency_, endTransparency_);
            wash.SelectObject(replaced);
        }
    }
    ShowCell(*this, dc, rect_, 0);
}

// ---- frame ----

CDuiFrame::CDuiFrame(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

CDuiFrame::CDuiFrame(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible,
                     int beginTransparency, int endTransparency, DuiArgb colour)
    : CControlBase(owner, parent, id, rect, visible, FALSE, FALSE),
      beginTransparency_(beginTransparency), endTransparency_(endTransparency), colour_(colour) {}

const AttributeTable& CDuiFrame::Attributes() {
    using namespace Attr;
    typedef CDuiFrame C;
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"color",   Text, [](C& c, const CString& v) { c.colour_ = ParseShapeColor(v); c.UpdateControl(TRUE); }},
        {L"crframe", Text, [](C& c, const CString& v) { c.frameColour_ = ParseShapeColor(v); c.UpdateControl(TRUE); }},
        {L"dashstyle", Text, [](C& c, const CString& v) {
             // Each name's index equals the GDI+ DashStyle value, from DashStyleSolid at 0 to
             // DashStyleCustom at 5, so the draw code can cast it directly.
             static const LPCWSTR kStyles[] = {L"solid", L"dash", L"dot", L"dashdot", L"dotdot", L"custom"};
             for (int i = 0; i < 6; ++i) {
                 if (v == kStyles[i]) {
                     c.dashStyle_ = i;
                     c.UpdateControl(TRUE);
                     return true;
                 }
             }
             // An unknown style name leaves dashStyle_ as it was and skips the repaint.
             return false;
         }, AnswerZero},
        {L"frame-width",       Number, [](C& c, int n) { c.frameWidth_ = n; c.UpdateControl(TRUE); }},
        {L"begin-transparent", Number, [](C& c, int n) { c.beginTransparency_ = n; }},
        {L"end-transparent",   Number, [](C& c, int n) { c.endTransparency_ = n; }},
    });
    return table;
}

HRESULT CDuiFrame::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// The interior shows the background, as the area's and the rectangle's do. The outline runs
// through the last column and row: traced along the control's outer edge, its right and bottom
// lines would fall outside the control and the outline would show two sides only.
void CDuiFrame::DrawControl(CDC& dc, const CRect&) {
    DrawShape(*this, dc, rect_, cacheValid_, [this](Gdiplus::Graphics& graphics, int cx, int cy) {
        // Gdiplus::Color reads the value as ARGB, so its top byte is the alpha, and the pen width
        // becomes a float in pixels.
        Gdiplus::Pen pen{Gdiplus::Color(frameColour_), Gdiplus::REAL(frameWidth_)};
        pen.SetDashStyle(Gdiplus::DashStyle(dashStyle_));
        graphics.DrawRectangle(&pen, 0, 0, cx - 1, cy - 1);
    });
}

// ---- rectangle ----

CRectangle::CRectangle(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

CRectangle::CRectangle(HWND owner, CDuiObject* parent, UINT id, CRect rect, DuiArgb colour, BOOL visible)
    : CControlBase(owner, parent, id, rect, visible, FALSE, FALSE), colour_(colour) {}

const AttributeTable& CRectangle::Attributes() {
    using namespace Attr;
    typedef CRectangle C;
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"color", Text, [](C& c, const CString& v) { c.colour_ = ParseShapeColor(v); c.UpdateControl(TRUE); }},
    });
    return table;
}

HRESULT CRectangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

void CRectangle::DrawControl(CDC& dc, const CRect&) {
    DrawShape(*this, dc, rect_, cacheValid_, [this](Gdiplus::Graphics& graphics, int cx, int cy) {
        // The fill spans the full cx by cy, including the last row and column that the frame's
        // outline stops short of.
        Gdiplus::SolidBrush brush{Gdiplus::Color(colour_)};
        graphics.FillRectangle(&brush, 0, 0, cx, cy);
    });
}
