// The base of every control: its place in the tree of controls, its position text, visibility,
// paint cache, tooltip, cursor and shortcut, the input dispatch down to the hot child, and the
// road of its toolkit messages (parent, action string, handler chain).
// Visibility: drawing, hit testing and input dispatch test the control's own "show" flag alone;
// IsControlVisible (the flag, the hide switch and the ancestors up to the window) decides which
// children a control draws and which controls take the focus.
#pragma once

#include "platform/Platform.h"

#include "core/AttributeTable.h"
#include "control/ChildRef.h"
#include "platform/Dc.h"
#include "core/DuiObject.h"
#include "control/PositionText.h"

#include <vector>

class CControlHost;
class CDlgPopup;
struct IDuiHostWnd;

// Toolkit message numbers a control reports to its parent.
enum {
    MSG_BUTTON_DOWN = 1,
    MSG_BUTTON_UP = 2,
    MSG_BUTTON_DBLCLK = 3,
    MSG_CHECK = 4,
    MSG_VALUE_CHANGED = 5,
    MSG_SUBPART_CLICK = 6,
    MSG_MOUSE_MOVE = 7,
    MSG_MOUSE_LEAVE = 8,
    MSG_MOUSE_LDOWN = 9,
    MSG_MOUSE_LUP = 10,
    MSG_MOUSE_RDOWN = 11,
    MSG_MOUSE_RUP = 12,
    MSG_KEY_DOWN = 13,
    MSG_MOUSE_RDBLCLK = 15,
};

// WM_USER+20: a menu opened by a control's action closed.
enum { WM_DUI_MENU_CLOSED = WM_USER + 20 };

class CControlBase : public CDuiObject {
public:
    // Made from XML: the next id of the control counter, an empty rectangle, visible, enabled,
    // responsive, no message filter.
    CControlBase(HWND owner, CDuiObject* parent);
    // Made in code: the given id and state; the "keydown" filter is on.
    CControlBase(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible = TRUE,
                 BOOL disable = FALSE, BOOL response = TRUE);
    ~CControlBase() override;

    // CDuiObject:
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetRect(CRect rect) override;
    CRect GetRect() override;

    // Operations each control may refine, in this order.
    virtual CDuiObject* GetParent();
    virtual void DrawControl(CDC& dc, const CRect& update) = 0;
    virtual BOOL DrawSubControls(CDC& dc, const CRect& update);
    virtual BOOL HoverStateChanged(CPoint point);
    virtual void SetUpdate(BOOL update, COLORREF colour = 0);
    virtual void SetControlRect(CRect rect);
    virtual void UpdatePosition();
    virtual void InvalidateRect(LPCRECT rect, BOOL erase = FALSE);
    virtual void SetControlVisible(BOOL visible);
    virtual BOOL IsControlVisible();
    virtual void SetControlHide(BOOL hide);
    virtual void SetControlWndVisible(BOOL show);
    virtual void SetControlDisable(BOOL disable);
    virtual BOOL PtInControl(CPoint point);
    virtual BOOL SetWindowFocus();
    virtual BOOL SetControlFocus(BOOL focus);
    virtual BOOL AdjustPoint(CPoint& point);
    // Whether a point (in the parent's coordinates) lies where this control shows its children;
    // a scrolled panel shows them only in its view.
    virtual BOOL ShowsChildrenAt(CPoint point);
    virtual BOOL OnCheckMouseResponse(UINT flags, CPoint point);
    virtual BOOL OnControlMouseMove(UINT flags, CPoint point);
    virtual BOOL OnControlSetCursor(UINT flags, CPoint point);
    virtual BOOL OnControlLButtonDown(UINT flags, CPoint point);
    virtual BOOL OnControlLButtonUp(UINT flags, CPoint point);
    virtual BOOL OnControlLButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnControlScroll(BOOL vertical, UINT down, CPoint point);
    virtual BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier);
    virtual BOOL SetMessageFilter(const CString& name);
    virtual BOOL OnControlRButtonDown(UINT flags, CPoint point);
    virtual BOOL OnControlRButtonUp(UINT flags, CPoint point);
    virtual BOOL OnControlRButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnControlTimer();
    // Whether the control itself needs the animation step now: while its animation runs.
    virtual BOOL IsAnimating();
    virtual LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam);
    // A window message of the owner window meant for the focus control (typed characters and
    // input-method text); TRUE when the control took it, its answer in result. Default: FALSE.
    virtual BOOL OnControlWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called by the loaders once a control made from XML stands in its parent's list, so that
    // what depends on its siblings (a radio group) can be settled; nothing here.
    virtual void OnPlacedInList();
    // A child is being removed through this control, by any of its roads (RemoveControl and its
    // kin), just before it leaves the tree and before the ChildRefs into it are cleared: a control
    // that must do more than forget it (make a new bar, move the current page, drop it from its
    // cells) does it here. Nothing here.
    virtual void ForgetChild(CControlBase* child);
    // Whether drawing the control does nothing but copy one cell of its paint cache over its whole
    // rectangle (a button): drawn, it hides every pixel under it (a see-through face shows what was
    // under it when its cache was made). FALSE here.
    virtual BOOL CoversItsRect();

    // Drawing: the control, its background children and its children.
    void Draw(CDC& dc, const CRect& update);
    // Draws a list of controls in order (only those IsControlVisible when visibleOnly). Past the
    // paint caches' budget a control that covers its rectangle and holds no kept cache is left out
    // where a later one of the list covers its part of update: what a window shows gets the paint's
    // share of caches made for it.
    static void DrawInOrder(const std::vector<CControlBase*>& controls, CDC& dc, const CRect& update,
                            BOOL visibleOnly);
    // Makes the paint cache the given size (re-created when the size changed) and marks it valid.
    // Past the process's budget (PaintCacheBudget: a kept cache too large, the caches kept, or the
    // paint's share of kept caches drawn) the cache lasts only until this paint of the control
    // ends, and, when the control names the part it needs in this paint (lentPart, in
    // the cache's coordinates: the look it shows, inside the area being painted) and the cache
    // has pixels of its own, only that part is made: its pixels start at GetCacheOrigin, and the
    // cache DC takes the cache's coordinates all the same. When none can be made there is no
    // cache DC (and no bitmap selected).
    void UpdateMemDC(CDC& dc, int width, int height, const CRect* lentPart = nullptr);
    CDC& GetCacheDC() { return cacheDC_; }
    // The paint cache's own pixels (32-bit rows, top first, GetCacheSize() large), or null when
    // the cache is a bitmap of the target's kind: over a layered window's canvas, whose alpha
    // the cache keeps.
    void* GetCachePixels() const { return cachePixels_; }
    CSize GetCacheSize() const { return CSize(cacheWidth_, cacheHeight_); }
    // Where the cache's pixels start in its coordinates: (0, 0) but for a part made for one paint.
    CPoint GetCacheOrigin() const { return cacheOrigin_; }
    BOOL IsCacheValid() const { return cacheValid_; }
    // Marks the control's own paint cache stale, not those of its children as SetUpdate does: the
    // next paint tries to make it again.
    void SetCacheStale() { cacheValid_ = 0; }

    // Repaint requests to the parent.
    void UpdateControl(BOOL update = FALSE, BOOL force = FALSE);
    void UpdateControl(CRect rect, BOOL force = FALSE, BOOL update = FALSE);
    void SetVisible(BOOL visible);
    void SetHide(BOOL hide);
    void SetDisable(BOOL disable);
    BOOL GetVisible() const { return visible_; }
    BOOL GetDisable() const { return disabled_; }
    // The area this control asked its host to draw again and the host has not yet settled
    // (OverlapRepaints). Adding answers TRUE when the control held none before.
    BOOL AddRepaintArea(const CRect& area);
    CRect TakeRepaintArea();

    // Position.
    HRESULT SetPosStr(const CString& text, BOOL loading);
    const CString& GetPosStr() const { return positionText_; }
    BOOL SetPositionWithParent(CRect reference);
    int GetMenuPosCount() const { return menuPosCount_; }
    const DuiPositionItem& GetMenuPosItem(int index) const { return menuPos_[index]; }

    // The tree.
    CControlHost* GetParentDialog(BOOL throughPopup = TRUE);
    BOOL IsFocusControl();
    CControlBase* FindControl(const CString& name);
    CControlBase* FindControlById(UINT id);
    BOOL IsInSubtree(const CDuiObject* object) const;
    void AddControl(CControlBase* control);
    void SetParent(CDuiObject* parent) { parent_ = parent; }
    std::vector<CControlBase*>& GetControls() { return controls_; }
    std::vector<CControlBase*>& GetBackgroundControls() { return backgroundControls_; }
    // The list of the parent (a control's children or background children, a dialog's frame,
    // body or background lists, a popup's lists) that holds this control; null when none.
    std::vector<CControlBase*>* GetSiblingList();
    // Removing a child takes it out of the tree at once (nothing keeps pointing into it, it has
    // no parent and reports nothing any more) and deletes it when the dispatch that runs on this
    // thread returns (DispatchScope), at once when none runs.
    BOOL RemoveControl(CControlBase* control);
    BOOL RemoveControlByName(const CString& name, UINT id);
    void RemoveControlsByClass(LPCWSTR classTag);
    void RemoveAllControls();
    // The control, a control above it or its window object was removed and waits to be deleted.
    BOOL IsRemoved();

    // Action, tooltip, window.
    CString GetAction() const { return action_; }
    void SetAction(const CString& action) { action_ = action; }
    void SetTip(const CString& text) { tipText_ = text; }
    const CString& GetTip() const { return tipText_; }
    void SetTooltip(CControlBase* control, const CString& text, CRect rect, BOOL useControlWidth,
                    int width);
    void ClearTooltip();
    void SetTooltipCtrlID(UINT id);
    UINT GetTooltipCtrlID();
    // Without an owning dialog, tooltips, the window and point conversion go to the host
    // interface of the nearest panel that lives in another program's window.
    HWND GetHWND();
    BOOL ClientToScreen(CPoint& point);
    IDuiHostWnd* GetDuiHostWnd();
    // The template id of the owning dialog (through popups), 0 without one.
    UINT GetParentDialogTemplate();

    // The popup this control opened; the popup calls PopupDestroyed when it goes.
    CDlgPopup* GetOpenPopup() const { return openPopup_; }
    void SetOpenPopup(CDlgPopup* popup) { openPopup_ = popup; }
    void PopupDestroyed(CDlgPopup* popup);
    // Closes the open popup, then makes the popup's window at rect (client coordinates of the
    // owner window) owned by the owner window and shows it when asked. FALSE when no window
    // could be made (the popup then stays the caller's to delete).
    BOOL OpenPopup(CDlgPopup* popup, CRect rect, UINT notifyMessage, BOOL show);
    // Asks the open popup to close (when its window still exists) and forgets it; a control
    // that goes away closes its popup so.
    void ClosePopup();
    // The owning dialog's check that the caller runs on the dialog's thread.
    void TestMainThread();

    // Input dispatch down the tree; each answers TRUE when the window must repaint. The six button
    // entries are each one button and phase of RouteMouse.
    BOOL OnMouseMove(UINT flags, CPoint point);
    BOOL OnLButtonDown(UINT flags, CPoint point) { return RouteMouse(MOUSE_LEFT, MOUSE_DOWN, flags, point); }
    BOOL OnLButtonUp(UINT flags, CPoint point) { return RouteMouse(MOUSE_LEFT, MOUSE_UP, flags, point); }
    BOOL OnLButtonDblClk(UINT flags, CPoint point) { return RouteMouse(MOUSE_LEFT, MOUSE_DBLCLK, flags, point); }
    BOOL OnRButtonDown(UINT flags, CPoint point) { return RouteMouse(MOUSE_RIGHT, MOUSE_DOWN, flags, point); }
    BOOL OnRButtonUp(UINT flags, CPoint point) { return RouteMouse(MOUSE_RIGHT, MOUSE_UP, flags, point); }
    BOOL OnRButtonDblClk(UINT flags, CPoint point) { return RouteMouse(MOUSE_RIGHT, MOUSE_DBLCLK, flags, point); }
    BOOL OnScroll(BOOL vertical, UINT down, CPoint point);
    BOOL OnKeyDown(UINT key, UINT repeat, UINT modifier);
    BOOL OnTimer();
    // Whether the control, as the hot control of its window or the hot child of its parent,
    // keeps the mouse at point: it takes mouse input, the point lies in it and it answers the
    // mouse there. A control without "response" (one that Tab made hot) never keeps it.
    BOOL KeepsMouse(UINT flags, CPoint point);
    // The control or one of its descendants needs the animation step.
    BOOL NeedsAnimationStep();
    // Starts or stops the control's animation; a start asks the window for the step.
    void SetRunning(BOOL run);
    // Asks the window that holds the control (its dialog or popup) for the animation step.
    void StartAnimationStep();
    CControlBase* GetNextTabControl(CControlBase* current);
    CControlBase* GetPrevTabControl(CControlBase* current);
    // current itself when it is a visible, enabled tab stop of this control's children or, down
    // the hot children, of theirs; else null.
    CControlBase* GetCurrentTabControl(CControlBase* current);
    CControlBase* GetHotChild() const { return hotChild_; }
    // Where a menu opened by this control's "menu:" action is anchored, in screen coordinates.
    CPoint GetMenuAnchor();

    // Messages: to the parent, and up the handler chain. A removed control sends nothing.
    LRESULT SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam);
    // Sends a message whose lParam is the address of data that lives only during the call; a
    // queued copy of the message ("taskmsg") carries a copy of the data.
    LRESULT SendMessageWithData(UINT msg, WPARAM wParam, const void* data, size_t size);
    LRESULT CallHandler(UINT msg, WPARAM wParam, LPARAM lParam);
    // The control whose SendMessageToParent runs innermost on this thread (null outside one), so
    // that the parent gives the message back to the control that sent it, not to every control
    // that shares its id. Only compared, never used: it may be removed by then.
    static const CControlBase* SendingControl();

    // Accessors.
    HWND GetOwnerHwnd() const { return owner_; }
    HWND GetNativeHwnd() const { return nativeWnd_; }
    BOOL GetResponse() const { return responsive_; }
    BOOL IsTabStop() const { return tabStop_; }
    void SetTabStop(BOOL tabStop) { tabStop_ = tabStop; }
    BOOL IsDblClk() const { return dblClk_; }
    UINT GetShortcutKey() const { return shortcutKey_; }
    UINT GetShortcutModifier() const { return shortcutModifier_; }
    HCURSOR GetCursor() const { return cursor_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

protected:
    // Message filters that "duimsg" turns on.
    enum Filter {
        FILTER_MOUSEMOVE, FILTER_MOUSELDOWN, FILTER_MOUSELUP, FILTER_MOUSELDBLCLK,
        FILTER_MOUSERDOWN, FILTER_MOUSERUP, FILTER_MOUSERDBLCLK, FILTER_KEYDOWN, FILTER_COUNT
    };

    static const AttributeTable& Attributes();
    // Sends a filter message with the point's address when the filter is on.
    void SendFilterMessage(Filter filter, UINT msg, UINT flags, CPoint& point);
    BOOL CanTakeInput() const { return visible_ && responsive_; }
    // How a child sees a point this control got: the scroll bars of a panel (ids 1 and 2) as it
    // came, every other child through AdjustPoint, or nowhere when the point lies outside the
    // part of this control that shows its children.
    CPoint ChildPoint(const CControlBase* child, CPoint original, CPoint adjusted);

    CDuiObject* parent_;                 // not owned
    HWND owner_;                         // the window to paint on and convert points with
    HWND nativeWnd_ = nullptr;           // a native child window the control hosts
    CString positionText_;
    int visible_ = 1;
    int hidden_ = 0;
    int disabled_ = 0;
    int responsive_ = 1;
    int tabStop_ = 0;
    int dblClk_ = 0;                     // double clicks are told apart from presses
    int pressedInside_ = 0;
    int drag_ = 0;
    UINT shortcutKey_ = 0;
    UINT shortcutModifier_ = 0;
    int cacheValid_ = 0;
    int running_ = 0;                    // an animation of the control is running
    int useColourManagement_ = 0;        // "img-ecm"
    std::vector<CControlBase*> controls_;            // owned, in document order
    std::vector<CControlBase*> backgroundControls_;  // owned "area" and "frame" children
    CControlBase* hotChild_ = nullptr;   // one of controls_, or null
    int cacheWidth_ = 0;
    int cacheHeight_ = 0;
    CPoint cacheOrigin_;                 // of a part made for one paint
    CBitmap cacheBitmap_;
    void* cachePixels_ = nullptr;  // the bits of cacheBitmap_ when it is a section of our own
    CDC cacheDC_;
    HGDIOBJ replacedBitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int menuPosCount_ = 0;
    DuiPositionItem menuPos_[MAX_POSITION_ITEMS];
    CString tipText_;
    int tipWidth_ = 0;
    CString action_;
    int taskMsg_ = 0;
    CDlgPopup* openPopup_ = nullptr;     // not owned; cleared by the popup when it goes
    HCURSOR cursor_ = nullptr;
    CPoint lastPressPoint_;
    int filters_[FILTER_COUNT] = {};
    int mouseOutside_ = 1;
    CRect repaintArea_;                  // asked of the host, not yet settled

private:
    friend class ChildRefBase;

    enum MouseButton { MOUSE_LEFT, MOUSE_RIGHT, MOUSE_BUTTON_COUNT };
    enum MousePhase { MOUSE_DOWN, MOUSE_UP, MOUSE_DBLCLK, MOUSE_PHASE_COUNT };
    // The one road of the six button entries (ControlInput.cpp).
    BOOL RouteMouse(MouseButton button, MousePhase phase, UINT flags, CPoint point);
    void PickHotChild(CPoint original, CPoint adjusted);

    struct MessageData {
        const void* data;
        size_t size;
    };

    void ForgetRemoved(CControlBase* removed);
    // Clears this control's ChildRefs that point into removed's subtree.
    void LetGoOf(const CControlBase* removed);
    // The window objects (the nearest one, and the dialog a popup belongs to) are told that a
    // control of theirs goes.
    void TellHostsOfRemoval(CControlBase* removed);
    void DeleteChild(std::vector<CControlBase*>::iterator child);
    void SetCursorName(const CString& name);
    void SetMessageFilters(const CString& names);
    void SetSize(BOOL horizontal, int size);
    // How the paint cache is counted against the budget.
    enum CacheHold { CACHE_NONE, CACHE_KEPT, CACHE_LENT };

    // Past the paint caches' budget, a control that DrawInOrder may leave out.
    BOOL MayBeLeftOut();
    BOOL MakeCache(CDC& dc, int width, int height);
    void FreeCache();
    static BOOL DrawsOnSection(CDC& dc);
    static HBITMAP CreateSection32(CDC& dc, int width, int height, void*& pixels);
    CControlBase* FindTabControl(CControlBase* current, BOOL forward);

    MessageData messageData_ = {nullptr, 0};   // what the message being sent points at
    CacheHold cacheHold_ = CACHE_NONE;
    int pastBudget_ = 0;                       // the last cache asked for was not kept
    long long cacheBytes_ = 0;                 // counted against the budget while kept
    ChildRefBase* childRefs_ = nullptr;        // the ChildRefs this control keeps, linked
};
