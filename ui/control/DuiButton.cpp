// The push button and the image button: attributes, the cells of the paint cache, the hover fade
// and the mouse and key handling.
#include "control/DuiButton.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "core/TextExtent.h"
#include "control/ColorEntry.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"
#include "control/LookState.h"
#include "core/SkinImage.h"
#include "control/TextDrawing.h"

using namespace ControlLooks;

namespace {

// The corner size passed to DrawNinePatch for every state frame.
const int kCornerSize = 4;
// The state cells 0 .. 3 hold normal, hover, pressed and disabled; the fade cells follow from 4,
// so the cache holds fadeSteps_ + 4 cells.
const int kStateCells = 4;

}  // namespace

CDuiButton::CDuiButton(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    // Buttons are tab stops and centre their title both ways.
    tabStop_ = 1;
    hAlign_ = HALIGN_CENTER;
    vAlign_ = VALIGN_MIDDLE;
}

CDuiButton::CDuiButton(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title,
                       BOOL visible)
    : CControlBaseFont(owner, parent, id, rect, title, visible), textColour_(0xE1404040) {
    tabStop_ = 1;
    hAlign_ = HALIGN_CENTER;
    vAlign_ = VALIGN_MIDDLE;
}

CDuiButton::~CDuiButton() {
    // icon_ is owned by the button.
    delete icon_;
}

BOOL CDuiButton::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"button");
}

// ---- attributes ----

const AttributeTable& CDuiButton::Attributes() {
    using namespace Attr;
    typedef CDuiButton C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        ColorEntry(L"crtext", &C::textColour_),
        {L"animate",   NonZero,        [](C& c, bool on) { c.fadeEnabled_ = on; }},
        {L"maxindex",  Number,         [](C& c, int n) { c.SetFadeSteps(n); }},
        {L"img-btn",   Text,           [](C& c, const CString& v) { return c.SetIcon(v) != FALSE; },
                                       AnswerLoading | RefuseEmpty},
        {L"showfocus", PositiveOrTrue, [](C& c, bool on) { c.showFocus_ = on; }},
    });
    return table;
}

HRESULT CDuiButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// A count outside 0 .. kMaxFadeSteps would put the fade cells outside the cache or size it
// absurdly; 0 means no fade.
void CDuiButton::SetFadeSteps(int steps) {
    fadeSteps_ = Clamp(steps, 0, kMaxFadeSteps);
    // Keeps the position inside the new range: cutting 10 steps to 4 while at 7 leaves the
    // position at 4.
    fadePosition_ = Clamp(fadePosition_, 0, fadeSteps_);
    UpdateControl(TRUE);
}

// A reference that names nothing (a "skin:" name the image table lacks) keeps the icon; the old
// icon goes just before the file or resource it names is loaded.
BOOL CDuiButton::SetIcon(const CString& reference) {
    CString resolved = ResolveSkinImage(reference);
    if (resolved.IsEmpty()) {
        return FALSE;
    }
    delete icon_;
    icon_ = LoadSkinImage(resolved, useColourManagement_);
    UpdateControl(TRUE);
    // The old icon is already gone, so a load that fails leaves the button with no icon and
    // answers FALSE.
    return icon_ != nullptr;
}

// ---- drawing ----

int CDuiButton::GetShownCell() const {
    // While the fade runs between its ends, fade cell 3 + position is shown: position 1 gives cell
    // 4, and position fadeSteps_ gives the last cell; otherwise the cell of the state is shown.
    if (fadeEnabled_ && running_ && fadePosition_ != 0) {
        return 3 + fadePosition_;
    }
    return state_;
}

// Past the paint caches' budget only the shown look is drawn, where the window is painted.
void CDuiButton::DrawControl(CDC& dc, const CRect& update) {
    int cx = rect_.Width();
    int cy = rect_.Height();
    BOOL blended = FALSE;
    auto face = [&](Gdiplus::Graphics& graphics) {
        PrepareGraphics(graphics);
        DrawFace(graphics, cx, cy);
    };
    const int cell = GetShownCell();
    const CRect shown = ShownPart(rect_, cell, update);
    if (!cacheValid_ &&
        PrepareCellsWithLook(*this, dc, rect_, fadeSteps_ + kStateCells, FaceKey(cx, cy), face, blended, &shown)) {
        DrawCells(cx, cy, blended);
    }
    // The shown cell is copied out on every paint, whether or not the cache was just rebuilt.
    ShowCell(*this, dc, rect_, cell);
}

// The face comes from the look every button of the same picture and size shares, drawn once
// (blended); a picture of its own is drawn here.
void CDuiButton::DrawCells(int cx, int cy, BOOL blended) {
    CacheCanvas canvas(*this);
    if (!blended) {
        DrawFace(canvas.Graphics(), cx, cy);
    }
    // The focus mark goes on the four state cells only, inset 3 pixels; fade cells get none.
    if (focus_ && showFocus_) {
        for (int k = 0; k < kStateCells; ++k) {
            DrawFocusRect(canvas.Graphics(), k * cx + 3, 3, cx - 7, cy - 7);
        }
    }
    DrawTitleAndIcon(canvas, fadeSteps_ + kStateCells, cx, cy);
}

// Empty for a face of no shared picture.
CString CDuiButton::FaceKey(int cx, int cy) const {
    CString picture = PictureKey(image_);
    CSize frame = GetFrameSize();
    CString key;
    // Every value that changes the drawn face is in the key, so buttons that differ in picture,
    // frame size, frame count, fade steps or size never share a look.
    if (!picture.IsEmpty() && frame.cx > 0 && frame.cy > 0) {
        key.Format(L"button|%s|%d|%d|%d|%d|%d|%d", (LPCWSTR)picture, frame.cx, frame.cy, frameCount_, fadeSteps_,
                   cx, cy);
    }
    return key;
}

// The four state frames stretched into their cells, then the fade steps from normal to hover.
void CDuiButton::DrawFace(Gdiplus::Graphics& graphics, int cx, int cy) {
    CSize frame = GetFrameSize();
    // With fewer than four frames the missing states reuse the last one: a two-frame strip draws
    // pressed and disabled from frame 1.
    int lastFrame = frameCount_ - 1;
    if (image_ == nullptr || frame.cx <= 0 || frame.cy <= 0) {
        return;
    }
    for (int k = 0; k < kStateCells; ++k) {
        CRect source = FrameRect(frame, Clamp(k, 0, lastFrame));
        DrawNinePatch(graphics, image_, CellRect(k, cx, cy), source.left, source.top, frame.cx, frame.cy,
                      kCornerSize);
    }
    for (int k = 1; k <= fadeSteps_; ++k) {
        CRect cell = CellRect(3 + k, cx, cy);
        // Step k blends the normal frame at weight 1 - k/steps with the hover frame at k/steps;
        // with 10 steps, k 4 gives 0.6 and 0.4. The loop does not run when steps is 0, so there is
        // no division by zero.
        float share = float(k) / float(fadeSteps_);
        DrawImageFaded(graphics, image_, cell, FrameRect(frame, 0), 1.0f - share);
        // A one-frame strip clamps hover to frame 0, so its fade blends the frame into itself.
        DrawImageFaded(graphics, image_, cell, FrameRect(frame, Clamp(1, 0, lastFrame)), share);
    }
}

void CDuiButton::DrawTitleAndIcon(CacheCanvas& canvas, int cells, int cx, int cy) {
    int iconWidth = icon_ != nullptr ? int(icon_->GetWidth()) : 0;
    int iconHeight = icon_ != nullptr ? int(icon_->GetHeight()) : 0;
    if (icon_ != nullptr) {
        int x = (cx - iconWidth) / 2;
        // The icon is centred, with 20 pixels kept below it for a title: cy 60, icon 24 and a
        // title give y = (60 - 20 - 24) / 2 = 8.
        int y = (cy - (title_.IsEmpty() ? 0 : 20) - iconHeight) / 2;
        for (int c = 0; c < cells; ++c) {
            // In the pressed cell the icon moves one pixel right and down.
            int shift = c == STATE_PRESSED ? 1 : 0;
            canvas.Graphics().DrawImage(icon_, c * cx + x + shift, y + shift, iconWidth, iconHeight);
        }
    }
    TitleCells title;
    title.count = cells;
    title.cx = cx;
    title.cy = cy;
    // The title is lowered by half the icon height, so it sits under the icon.
    title.lower = iconHeight / 2;
    title.pressedCell = STATE_PRESSED;
    // Only the disabled cell's title is drawn grey.
    title.greyCells = 1u << STATE_DISABLED;
    title.colour = textColour_;
    DrawTitleCells(canvas, *this, title_, title);
}

// ---- state ----

BOOL CDuiButton::ChangeState(int state) {
    return ChangeShownState(*this, state_, state);
}

// A fade that was running stops with the button: the disabled cell shows at once.
void CDuiButton::SetControlDisable(BOOL disable) {
    if (BOOL(disabled_) == disable) {
        return;
    }
    disabled_ = disable;
    // Stopping the fade at position 0 makes GetShownCell answer state_, so the disabled or normal
    // cell shows at once.
    running_ = 0;
    fadePosition_ = 0;
    state_ = disable ? STATE_DISABLED : STATE_NORMAL;
    UpdateControl(FALSE);
}

BOOL CDuiButton::SetControlFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    return FollowFocus(*this, focus_, focus);
}

// ---- mouse, keys and the fade ----

BOOL CDuiButton::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored, so the pressed look stays until the button is released.
    if (disabled_ || state_ == STATE_PRESSED) {
        return FALSE;
    }
    int state = rect_.PtInRect(point) ? STATE_HOVER : STATE_NORMAL;
    if (state == state_) {
        return FALSE;
    }
    // A fade starts only from rest at either end; a fade that is already running just turns round
    // in OnControlTimer. Starting from 0 jumps to halfway: 10 steps start at 5.
    if (fadeEnabled_ && visible_ && (fadePosition_ == 0 || fadePosition_ == fadeSteps_)) {
        SetRunning(TRUE);
        if (fadePosition_ == 0) {
            fadePosition_ = fadeSteps_ / 2;
        }
    }
    return ChangeState(state);
}

BOOL CDuiButton::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_ || !rect_.PtInRect(point)) {
        return FALSE;
    }
    if (fadeEnabled_) {
        // A press stops the fade at the hover end, so the hover look is where a later fade starts.
        running_ = 0;
        fadePosition_ = fadeSteps_;
    }
    if (!focus_) {
        focus_ = 1;
        UpdateControl(TRUE);
    }
    ChangeState(STATE_PRESSED);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return TRUE;
}

BOOL CDuiButton::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    BOOL inside = rect_.PtInRect(point);
    // A click needs both the press and the release inside the button; a release outside sets off
    // the fade back from the hover end.
    BOOL click = inside && state_ == STATE_PRESSED;
    if (!inside && fadeEnabled_) {
        SetRunning(TRUE);
        fadePosition_ = fadeSteps_;
    }
    // The release moves the button from pressed to hover, so a genuine click changes state and
    // reaches MSG_BUTTON_UP; when the state does not change, nothing is sent.
    if (!ChangeState(inside ? STATE_HOVER : STATE_NORMAL)) {
        return FALSE;
    }
    if (click) {
        SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    }
    return TRUE;
}

BOOL CDuiButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    // Only Space with no modifier, while focused, is a click; any other key goes to the base
    // class.
    if (!focus_ || key != VK_SPACE || modifier != 0) {
        return CControlBaseFont::OnControlKeyDown(key, repeat, modifier);
    }
    if (disabled_) {
        return FALSE;
    }
    // Space sends the down and up reports one after the other, without showing the pressed look.
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    SendMessageToParent(MSG_BUTTON_UP, 0, 0);   // nothing once a handler removed the button
    return TRUE;
}

BOOL CDuiButton::OnControlTimer() {
    if (!running_) {
        return FALSE;
    }
    // Each tick moves the position one step towards the current state: down towards 0 when normal,
    // up towards fadeSteps_ on hover. Pressed and disabled leave it where it is.
    if (state_ == STATE_NORMAL && fadePosition_ > 0) {
        --fadePosition_;
    } else if (state_ == STATE_HOVER && fadePosition_ < fadeSteps_) {
        ++fadePosition_;
    }
    // The fade stops on reaching either end.
    if (fadePosition_ == 0 || fadePosition_ == fadeSteps_) {
        running_ = 0;
    }
    UpdateControl(FALSE);
    return TRUE;
}

// ---- the image button ----

CImageButton::CImageButton(HWND owner, CDuiObject* parent) : CDuiButton(owner, parent) {
    // The image button fades by default, over 10 steps.
    fadeEnabled_ = 1;
    fadeSteps_ = 10;
}

CImageButton::CImageButton(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL fade,
                           const CString& title, BOOL visible)
    : CDuiButton(owner, parent, id, rect, title, visible) {
    fadeEnabled_ = fade;
    fadeSteps_ = 10;
}

BOOL CImageButton::IsClass(LPCWSTR tag) {
    // The image button answers to both tags, so a search for "button" finds it too.
    return SameTagName(tag, L"imgbtn") || SameTagName(tag, L"button");
}
