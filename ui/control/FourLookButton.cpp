// The text, link and hide buttons: their four looks, hot areas, and press and click handling.
#include "control/FourLookButton.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "core/TextExtent.h"
#include "control/ColorEntry.h"
#include "control/LookCells.h"
#include "control/LookState.h"
#include "control/TextDrawing.h"

#include <shellapi.h>

using namespace ControlLooks;

namespace {

// Code 0 maps to near and 1 to centre; every other code maps to far. The same mapping serves the
// horizontal and the vertical alignment.
Gdiplus::StringAlignment ToStringAlignment(int code) {
    return code == 0 ? Gdiplus::StringAlignmentNear
                     : code == 1 ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentFar;
}

// Label text stays on one line. Trailing spaces are measured, so an extent taken with this format
// counts them.
void SetNoWrap(Gdiplus::StringFormat& format) {
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

}  // namespace

CFourLookButton::CFourLookButton(HWND owner, CDuiObject* parent, DuiArgb normal, DuiArgb hover,
                                 DuiArgb pushed)
    : CControlBaseFont(owner, parent), normalColour_(normal), hoverColour_(hover),
      pushedColour_(pushed) {}

// The table is built once, on the first call, from the base font attributes plus the four colours.
// Because it is static, every button of this class shares it.
const AttributeTable& CFourLookButton::Attributes() {
    typedef CFourLookButton C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        ColorEntry(L"crtext", &C::normalColour_),
        ColorEntry(L"crhover", &C::hoverColour_),
        ColorEntry(L"crpush", &C::pushedColour_),
        ColorEntry(L"crdisable", &C::disabledColour_),
    });
    return table;
}

HRESULT CFourLookButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// The horizontal code is passed through unchanged. The vertical code is first turned into 1 for
// kAlignVCenter, 2 for kAlignBottom and 0 otherwise, so a bottom-aligned button gets far line
// alignment.
void CFourLookButton::AlignedFormat(Gdiplus::StringFormat& format) const {
    SetNoWrap(format);
    format.SetAlignment(ToStringAlignment(GetGDIHAlign()));
    int vertical = GetGDIVAlign();
    format.SetLineAlignment(ToStringAlignment(vertical == kAlignVCenter ? 1 : vertical == kAlignBottom ? 2 : 0));
}

// ---- drawing and state ----

void CFourLookButton::DrawControl(CDC& dc, const CRect&) {
    // The four looks are drawn only when the cache is not valid and its LOOK_COUNT cells could be
    // prepared. Otherwise the cells drawn before are reused, and each paint only copies the cell
    // GetShownCell picks.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, LOOK_COUNT)) {
        CacheCanvas canvas(*this);
        Gdiplus::Graphics& graphics = canvas.Graphics();
        PrepareGraphics(graphics);
        DrawLooks(graphics, rect_.Width(), rect_.Height());
    }
    ShowCell(*this, dc, rect_, GetShownCell());
}

BOOL CFourLookButton::ChangeState(int state) {
    return ChangeShownState(*this, state_, state);
}

// A disabled text button shows its disabled colour; a disabled hide button only its label.
void CFourLookButton::SetControlDisable(BOOL disable) {
    // Setting the same value again does nothing. A real change resets the state to normal, so a
    // control that is enabled again never shows a hover or pressed look left over from before.
    if (BOOL(disabled_) == disable) {
        return;
    }
    disabled_ = disable;
    state_ = STATE_NORMAL;
    UpdateControl(FALSE);
}

// ---- mouse ----

BOOL CFourLookButton::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored, so the pressed look stays until the release even when the
    // mouse leaves the hot area.
    if (disabled_ || state_ == STATE_PRESSED) {
        return FALSE;
    }
    return TrackMouse(point);
}

BOOL CFourLookButton::TrackMouse(CPoint point) {
    return ChangeState(GetHotArea().PtInRect(point) ? STATE_HOVER : STATE_NORMAL);
}

BOOL CFourLookButton::OnControlLButtonDown(UINT, CPoint point) {
    // The press is tested against GetHotArea. For the link button this is linkRect_, which stays
    // empty until the first DrawLooks, so no press is taken before the first paint.
    if (disabled_ || !GetHotArea().PtInRect(point)) {
        return FALSE;
    }
    ChangeState(STATE_PRESSED);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return TRUE;
}

BOOL CFourLookButton::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    // A release outside the hot area only returns to the normal look and calls the subclass hook.
    // No click and no MSG_BUTTON_UP happen in this case.
    if (!GetHotArea().PtInRect(point)) {
        BOOL changed = ChangeState(STATE_NORMAL);
        ReleasedElsewhere(point);
        return changed;
    }
    // A release inside the hot area without an earlier press here, for example a drag that started
    // elsewhere, only shows the hover look.
    if (state_ != STATE_PRESSED) {
        return ChangeState(STATE_HOVER);
    }
    // Clicked runs before either order of message and look, so the link button opens its link
    // before the parent hears of the click.
    Clicked();
    // The order depends on the subclass. With TRUE the parent gets MSG_BUTTON_UP while the pressed
    // look is still the shown state; the link button answers FALSE and shows hover first.
    if (ReportsBeforeLook()) {
        SendMessageToParent(MSG_BUTTON_UP, 0, 0);
        ChangeState(STATE_HOVER);
        return TRUE;
    }
    ChangeState(STATE_HOVER);
    SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

// ---- the text button ----

CTextButton::CTextButton(HWND owner, CDuiObject* parent)
    : CFourLookButton(owner, parent, 0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB) {}

void CTextButton::DrawLooks(Gdiplus::Graphics& graphics, int cx, int cy) {
    std::shared_ptr<Gdiplus::Font> font = MakeFont(*this);
    Gdiplus::StringFormat format;
    AlignedFormat(format);
    // The order of these colours matches the cell index GetShownCell returns: normal 0, hover 1,
    // pressed 2 and disabled 3.
    const DuiArgb colours[LOOK_COUNT] = {normalColour_, hoverColour_, pushedColour_, disabledColour_};
    for (int c = 0; c < LOOK_COUNT; ++c) {
        // Cell c starts c × cx to the right. With cx = 80, the pressed look (c = 2) is drawn from
        // x = 160.
        DrawString(graphics, title_, *font, ToRectF(c * cx, 0, cx, cy), colours[c], &format);
    }
}

// ---- the link button ----

CLinkButton::CLinkButton(HWND owner, CDuiObject* parent)
    : CFourLookButton(owner, parent, 0xFF2786E6, 0xFF1570EB, 0xFF1570EB) {}

const AttributeTable& CLinkButton::Attributes() {
    using namespace Attr;
    typedef CLinkButton C;
    static const AttributeTable table(CFourLookButton::Attributes(), {
        {L"href", StringRef, [](C& c, const CString& v) { c.link_ = v; }},
    });
    return table;
}

HRESULT CLinkButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// The text starts at the left edge whatever the horizontal alignment.
void CLinkButton::DrawLooks(Gdiplus::Graphics& graphics, int cx, int cy) {
    std::shared_ptr<Gdiplus::Font> font = MakeFont(*this);
    Gdiplus::StringFormat format;
    SetNoWrap(format);
    // The text is measured unwrapped. Only its vertical offset comes from the alignment, since 0
    // is passed as the horizontal one.
    CSize extent = GetTextExtent(*font, &format, title_);
    int oy = CalcAlignOffset(cx, cy, extent.cx, extent.cy, 0, GetGDIVAlign()).y;
    // The hot area covers only the drawn text, in owner window coordinates, so clicks on the empty
    // part of the control beside the text are ignored.
    linkRect_ = CRect(rect_.left, rect_.top + oy, rect_.left + extent.cx, rect_.top + oy + extent.cy);
    const DuiArgb colours[LOOK_COUNT] = {normalColour_, hoverColour_, pushedColour_, disabledColour_};
    for (int c = 0; c < LOOK_COUNT; ++c) {
        DrawString(graphics, title_, *font, ToRectF(c * cx, oy, cx, extent.cy), colours[c], &format);
    }
}

// The link is what the skin names; a link the shell cannot open is not reported.
void CLinkButton::Clicked() {
    // An empty href does nothing. The result of ShellExecuteW is not checked.
    if (!link_.IsEmpty()) {
        ShellExecuteW(nullptr, L"open", link_, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

// ---- the hide button ----

CHideButton::CHideButton(HWND owner, CDuiObject* parent)
    : CFourLookButton(owner, parent, 0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB) {}

const AttributeTable& CHideButton::Attributes() {
    using namespace Attr;
    typedef CHideButton C;
    // "crtip" sets the label colour. "text" sets the label, not the title, which still comes from
    // the base attributes.
    static const AttributeTable table(CFourLookButton::Attributes(), {
        ColorEntry(L"crtip", &C::labelColour_),
        {L"text", StringRef, [](C& c, const CString& v) { c.label_ = v; }},
    });
    return table;
}

HRESULT CHideButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

void CHideButton::DrawLooks(Gdiplus::Graphics& graphics, int cx, int) {
    std::shared_ptr<Gdiplus::Font> font = MakeFont(*this);
    Gdiplus::StringFormat format;
    AlignedFormat(format);
    CSize label = GetTextExtent(*font, &format, label_);
    CSize title = GetTextExtent(*font, &format, title_);
    // The title starts 10 pixels after the measured label. With label.cx = 40, titleLeft is 50,
    // and titleRect_ spans from rect_.left + 50 to rect_.left + 50 + title.cx.
    int titleLeft = label.cx + 10;
    titleRect_ = CRect(rect_.left + titleLeft, rect_.top, rect_.left + titleLeft + title.cx,
                       rect_.top + title.cy);
    // Cell 0 holds only the label, with no title. Cells 1 to 3 show the title in the normal, hover
    // and pushed colours, matching GetShownCell's state_ + 1 while the mouse is over the control.
    const DuiArgb titleColours[LOOK_COUNT] = {0, normalColour_, hoverColour_, pushedColour_};
    for (int c = 0; c < LOOK_COUNT; ++c) {
        // The label is drawn into every cell, so it stays visible in every look.
        DrawString(graphics, label_, *font, ToRectF(c * cx, 0, titleLeft, label.cy), labelColour_, &format);
        if (c > 0) {
            DrawString(graphics, title_, *font, ToRectF(c * cx + titleLeft, 0, cx - titleLeft, title.cy),
                       titleColours[c], &format);
        }
    }
}

BOOL CHideButton::TrackMouse(CPoint point) {
    // Two things are tracked. Being over the whole control shows the title, and being over the
    // title gives the hover look. A mouse inside the control but left of the title gives cell 1,
    // the title in its normal colour.
    int over = rect_.PtInRect(point) ? 1 : 0;
    int state = over && titleRect_.PtInRect(point) ? STATE_HOVER : STATE_NORMAL;
    // The state is set directly rather than through ChangeState, and TRUE is returned when either
    // value changed.
    if (over == mouseOver_ && state == state_) {
        return FALSE;
    }
    mouseOver_ = over;
    state_ = state;
    UpdateControl(FALSE);
    return TRUE;
}

void CHideButton::ReleasedElsewhere(CPoint point) {
    // Only a release outside the whole control hides the title. A release beside the title but
    // inside the control keeps it shown.
    if (mouseOver_ && !rect_.PtInRect(point)) {
        mouseOver_ = 0;
        UpdateControl(FALSE);
    }
}
