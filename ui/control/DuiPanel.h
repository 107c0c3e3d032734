// A panel ("div"): a box of child controls made from its XML element, from an XML sub-file ("xml")
// or drawn by a plug-in module ("plugin"); it scrolls content larger than itself with its own
// vertical and horizontal bars, and offers a plug-in its host interface (IDuiHostWnd).
// Children live in content coordinates: a child at y 500 in a panel scrolled by 300 shows 200
// pixels below where it would unscrolled. Everything here runs on the window's thread.
#pragma once

#include "control/ControlBaseFont.h"
#include "control/DuiPluginInterface.h"
#include "control/OverlapRepaints.h"

#include <array>
#include <vector>

class CDuiScroll;
class CDuiScrollVertical;
class CDuiScrollHorizontal;

// How a container passes its own visibility to its children: the nested containers ("div",
// "tabctrl", "layout") take the flag itself; every other child shows or hides its native window
// by its own visibility, except an "edit" when editStaysHidden (its window shows only while it is
// edited).
void ShowContainerChildren(const std::vector<CControlBase*>& children, BOOL visible,
                           BOOL editStaysHidden);
// The same for the hide switch.
void HideContainerChildren(const std::vector<CControlBase*>& children, BOOL hide);

class CDuiPanel : public CControlBaseFont {
public:
    enum { VSCROLL_ID = 1, HSCROLL_ID = 2 };

    CDuiPanel(HWND owner, CDuiObject* parent);
    ~CDuiPanel() override;

    // Loads the sub-file's top-level "div" into this panel; each failure writes a log line.
    BOOL LoadXmlFile(const CString& name);
    // A new control of that element name with this panel as parent, not yet in a list; null
    // without a window to own it or a factory that knows the name.
    CControlBase* CreateControlByName(LPCWSTR tag);
    // Creates the element's children in document order and measures the content.
    virtual BOOL LoadControls(CRect rect, DuiXmlNode node);
    // The host interface with one more reference.
    IDuiHostWnd* QueryHostWnd();
    IDuiHostWnd* GetHostInterface() { return &host_; }
    // A host interface this panel lives in, when it is itself inside another program's window.
    IDuiHostWnd* GetOuterHostWnd() const { return outerHost_; }
    void SetOuterHostWnd(IDuiHostWnd* host) { outerHost_ = host; }

    BOOL IsLoaded() const { return loaded_; }
    const CString& GetXmlFile() const { return xmlFile_; }
    int GetContentHeight() const { return contentHeight_; }
    int GetContentWidth() const { return contentWidth_; }
    int GetScrollWidth() const { return scrollWidth_; }
    CDuiScrollVertical* GetScrollVertical() const { return vScroll_; }
    CDuiScrollHorizontal* GetScrollHorizontal() const { return hScroll_; }
    // How far the content is scrolled: (content − view) × position / range, 0 for a range below 1.
    int GetVerticalOffset() const;
    int GetHorizontalOffset() const;
    IDuiPluginPanel* GetPlugin() const { return plugin_; }
    HMODULE GetPluginModule() const { return pluginModule_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"div"); }
    LPCWSTR GetClassTag() override { return L"div"; }
    LPCWSTR GetBaseClassTag() override { return nullptr; }
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnUpdate(CRect rect, BOOL update, CDuiObject* control) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL DrawSubControls(CDC& dc, const CRect& update) override;
    void SetUpdate(BOOL update, COLORREF colour = 0) override;
    void SetControlRect(CRect rect) override;
    void SetControlVisible(BOOL visible) override;
    void SetControlHide(BOOL hide) override;
    void SetControlDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL AdjustPoint(CPoint& point) override;
    BOOL ShowsChildrenAt(CPoint point) override;
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT down, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlTimer() override;
    BOOL IsAnimating() override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    static const AttributeTable& Attributes();
    // Whether the skin may make one more element that stands for a control without being one (a
    // row, an item or a column of a list, grid or tree): it counts against the controls a process
    // holds and against what the sub-files being loaded make, as a control does.
    static BOOL MayMakeElement(LPCWSTR tag);
    // A scroll bar of the panel's that a caller removes (RemoveAllControls, say) is replaced at
    // once by a new one, so the panel never points at a deleted bar; the new bar joins the
    // children at the next layout.
    void ForgetChild(CControlBase* child) override;

private:
    // A mouse operation of the plug-in, and its answer at the point (FALSE without a plug-in).
    using PluginMouseCall = BOOL (STDMETHODCALLTYPE IDuiPluginPanel::*)(UINT flags, POINT point);
    BOOL MouseToPlugin(PluginMouseCall call, UINT flags, CPoint point);

    // The host interface a plug-in talks back through; its calls go to the panel.
    class XDuiPanel : public IDuiHostWnd {
    public:
        explicit XDuiPanel(CDuiPanel& panel) : panel_(panel) {}
        LONG GetRefCount() const { return refCount_; }

        // IUnknown:
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

        // IDuiHostWnd:
        HRESULT STDMETHODCALLTYPE GetAppName(BSTR* text) override;
        HRESULT STDMETHODCALLTYPE GetAppPath(BSTR* text) override;
        HRESULT STDMETHODCALLTYPE GetAppVersion(BSTR* text) override;
        DWORD STDMETHODCALLTYPE GetLanguageID() override;
        HRESULT STDMETHODCALLTYPE GetAppRegistry(BSTR* text) override;
        HRESULT STDMETHODCALLTYPE GetAppCopyright(BSTR* text) override;
        HRESULT STDMETHODCALLTYPE GetAppHomeUrl(BSTR* text) override;
        HRESULT STDMETHODCALLTYPE GetAppDownloadUrl(BSTR* text) override;
        HRESULT STDMETHODCALLTYPE Reserved1() override { return 0; }
        HRESULT STDMETHODCALLTYPE Reserved2() override { return 0; }
        HRESULT STDMETHODCALLTYPE Reserved3() override { return 0; }
        HRESULT STDMETHODCALLTYPE Reserved4() override { return 0; }
        DWORD STDMETHODCALLTYPE GetAppID() override;
        BOOL STDMETHODCALLTYPE GetWindowBkSkin(int* type, UINT* resourceId, COLORREF* colour,
                                               BSTR* file) override;
        BOOL STDMETHODCALLTYPE SetWindowBkSkin(int type, UINT resourceId, COLORREF colour,
                                               LPCWSTR file) override;
        BOOL STDMETHODCALLTYPE ClientToScreen(POINT* point) override;
        HWND STDMETHODCALLTYPE GetHWND() override;
        void STDMETHODCALLTYPE SetTooltip(UINT controlId, LPCWSTR text, const RECT* rect,
                                          int width) override;
        void STDMETHODCALLTYPE ClearTooltip() override;
        void STDMETHODCALLTYPE SetTooltipCtrlID(UINT id) override;
        UINT STDMETHODCALLTYPE GetTooltipCtrlID() override;

    private:
        CDuiPanel& panel_;
        LONG refCount_ = 0;
    };

    // Scrolling is in force: on, and the content exceeds the view in either direction.
    BOOL Scrolls() const;
    // The part of the panel that shows children: less the bar of each direction that overflows.
    CRect ViewRect() const;
    void TakeInExtent(CControlBase* child);
    void UpdateScrollBars();
    // Puts the bars that replaced removed ones among the children.
    void JoinScrollBars();
    BOOL HasChild(const CControlBase* control) const;
    CDuiScrollVertical* NewVerticalBar(HWND owner);
    CDuiScrollHorizontal* NewHorizontalBar(HWND owner);
    std::array<CControlBase*, 2> ScrollBars() const;
    CRect ScrollBarRect(const CControlBase* bar) const;
    // Draws the children through a view-sized bitmap whose origin stands at the scrolled corner.
    BOOL DrawScrolledChildren(CDC& dc, const CRect& update, const CRect& view, CPoint offset);
    BOOL IsScrollBar(const CControlBase* control) const;
    // The children drawn over changed siblings are marked for re-rendering; answers those that
    // reach beyond the area being painted (window coordinates).
    std::vector<CControlBase*> SettleRepaints(const CRect& update);
    // Children rendered over a part of the paint only are rendered again in a paint of their own.
    void RenderAgainLater(const std::vector<CControlBase*>& children);
    // A sub-file's top-level "div" loaded into this panel; quiet leaves failures unlogged, except
    // a file that includes itself, which is always refused with a log line, and the bounds of the
    // load (its includes, the bytes it reads), each said once for the load.
    BOOL LoadSubFile(const CString& name, BOOL quiet);
    // Whether one more child may be made: FALSE once the sub-files of the thread's load have made
    // all they may.
    static BOOL MayMakeControl();
    HRESULT SetScrollImage(CDuiScroll* bar, const CString& value, BOOL loading);
    void LoadPluginPanel(const CString& file);
    void FreePlugin();

    XDuiPanel host_{*this};
    int loaded_ = 0;
    CString xmlFile_;
    int contentHeight_ = 0;
    int contentWidth_ = 0;
    // Owned through the control list, or here until they join it; a removed bar is replaced at
    // once (ForgetChild), so a panel always has both.
    ChildRef<CDuiScrollVertical> vScroll_{*this};
    ChildRef<CDuiScrollHorizontal> hScroll_{*this};
    int scrollWidth_ = 8;
    int lastVerticalOffset_ = 0;
    int lastHorizontalOffset_ = 0;
    OverlapRepaints repaints_;                  // asked by the children since the last drawing
    int scroll_ = 1;
    HMODULE pluginModule_ = nullptr;
    CString pluginFile_;
    IDuiPluginPanel* plugin_ = nullptr;         // owned: released before the module is freed
    IDuiHostWnd* outerHost_ = nullptr;          // not owned
};
