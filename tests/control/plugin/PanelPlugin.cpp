// A plug-in panel module for the container tests: it fills its rectangle green, turns magenta
// after a click (asking its host for the window to repaint), and tells the tests what it saw.
#include "control/DuiPluginInterface.h"

namespace {

// A single module-wide record, read back through PanelPluginSeen. Every panel object the module
// makes writes to it, so the counts add up across objects.
struct Seen {
    int clicks = 0;
    int released = 0;
    HWND dialog = nullptr;
    HWND hostWindow = nullptr;
    UINT templateId = 0;
};

Seen g_seen;

// The reference count starts at 1, so the pointer CreateObject returns carries the caller's one
// reference.
class PanelPlugin final : public IDuiPluginPanel {
public:
    // IUnknown:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // On the last release the reference on the host taken in OnInit is dropped, the release is
    // counted, and the object deletes itself. It returns the local count, since no member can be
    // read afterwards.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            if (host_ != nullptr) {
                host_->Release();
            }
            ++g_seen.released;
            delete this;
        }
        return left;
    }

    // IDuiPluginPanel:
    HRESULT STDMETHODCALLTYPE Reserved() override { return 0; }
    // Records the template id and dialog for the tests. It takes its rectangle and holds a
    // reference on host that Release gives back.
    BOOL STDMETHODCALLTYPE OnInit(UINT templateId, HWND dialog, LPCWSTR, int left, int top, int right,
                                  int bottom, IDuiHostWnd* host) override {
        g_seen.templateId = templateId;
        g_seen.dialog = dialog;
        SetRect(left, top, right, bottom);
        host_ = host;
        if (host_ != nullptr) {
            host_->AddRef();
        }
        return TRUE;
    }
    void STDMETHODCALLTYPE SetRect(int left, int top, int right, int bottom) override {
        rect_ = {left, top, right, bottom};
    }
    void STDMETHODCALLTYPE SetVisible(BOOL) override {}
    void STDMETHODCALLTYPE SetDisable(BOOL) override {}
    BOOL STDMETHODCALLTYPE SetFocus(BOOL) override { return FALSE; }
    // Fills the stored rectangle whatever coordinates are passed. A brush is made and deleted on
    // each call, green before the first click and magenta after.
    void STDMETHODCALLTYPE Draw(HDC dc, int, int, int, int) override {
        HBRUSH brush = CreateSolidBrush(clicked_ ? RGB(255, 0, 255) : RGB(0, 255, 0));
        FillRect(dc, &rect_, brush);
        DeleteObject(brush);
    }
    BOOL STDMETHODCALLTYPE OnTimer(UINT, LPCWSTR) override { return FALSE; }
    LRESULT STDMETHODCALLTYPE OnMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
    BOOL STDMETHODCALLTYPE AdjustPoint(POINT*) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT, POINT) override { return TRUE; }
    BOOL STDMETHODCALLTYPE OnMouseMove(UINT, POINT) override { return FALSE; }
    // A press outside the rectangle returns FALSE and changes nothing. Inside it, the press counts
    // the click, switches the colour and records the window the host names. It then invalidates
    // the rectangle there so the next paint shows magenta.
    BOOL STDMETHODCALLTYPE OnLButtonDown(UINT, POINT point) override {
        if (!PtInRect(&rect_, point)) {
            return FALSE;
        }
        ++g_seen.clicks;
        clicked_ = TRUE;
        g_seen.hostWindow = host_ != nullptr ? host_->GetHWND() : nullptr;
        InvalidateRect(g_seen.hostWindow, &rect_, FALSE);
        return TRUE;
    }
    BOOL STDMETHODCALLTYPE OnLButtonUp(UINT, POINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnScroll(BOOL, UINT, POINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnKeyDown(UINT, UINT, UINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT, POINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE SetUpdate(BOOL, COLORREF) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnRButtonDown(UINT, POINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnRButtonUp(UINT, POINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT, POINT) override { return FALSE; }

private:
    ULONG refs_ = 1;
    RECT rect_ = {};
    BOOL clicked_ = FALSE;
    IDuiHostWnd* host_ = nullptr;
};

}  // namespace

// When result is given it is set to 0. Only the exact, case-sensitive type name "IDuiPluginPanel"
// makes an object; any other name, or null, gives nullptr.
extern "C" __declspec(dllexport) void* __cdecl CreateObject(const wchar_t* type, int* result, int) {
    if (result != nullptr) {
        *result = 0;
    }
    if (type == nullptr || lstrcmpW(type, L"IDuiPluginPanel") != 0) {
        return nullptr;
    }
    return static_cast<IDuiPluginPanel*>(new PanelPlugin);
}

// What the module saw: clicks taken, objects released, the dialog OnInit named and the window the
// host answered.
extern "C" __declspec(dllexport) void __cdecl PanelPluginSeen(int* clicks, int* released, HWND* dialog,
                                                              HWND* hostWindow, UINT* templateId) {
    *clicks = g_seen.clicks;
    *released = g_seen.released;
    *dialog = g_seen.dialog;
    *hostWindow = g_seen.hostWindow;
    *templateId = g_seen.templateId;
}
