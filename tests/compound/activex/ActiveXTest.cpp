// ActiveX elements in toolkit dialogs under Wine: the fixture module's controls made from skin
// elements, activated in place, painted, clicked, sending browser events to a recording handler
// and letting every reference go when the dialog goes; Wine's own browser and media player.
#include "compound/CompoundLayer.h"
#include "compound/DuiActiveX.h"
#include "compound/DuiMediaPlayer.h"
#include "compound/DuiWebBrowserCtrl.h"
#include "window/DlgBase.h"
#include "RecordingHandler.h"
#include "SystemScope.h"
#include "TestKit.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace zt::test;

namespace {

// Class ids of the fixture module's two controls; kWindowed is also the id that
// RegisteredWindowedClass writes to the registry with a ProgID.
const wchar_t kWindowed[] = L"{5A1E0001-7A11-4C0D-9E11-00A0C0DE0001}";
const wchar_t kWindowless[] = L"{5A1E0001-7A11-4C0D-9E11-00A0C0DE0002}";
const wchar_t kModule[] = L"ActiveXFixture.dll";
// Key under HKEY_LOCAL_MACHINE that the flash element reads; one Flash test deletes it and the
// other gives it a PlayerPath value for as long as the element is being made.
const wchar_t kFlashKey[] = L"SOFTWARE\\Macromedia\\FlashPlayerActiveX";

// The pixel arrives as 0x00RRGGBB (red in bits 16 to 23), while a COLORREF keeps red in its low
// byte, so each channel is unpacked separately and must lie within 12 of the expected one; for
// example 0x0A00BE against RGB(0, 0, 200) gives red 10 and blue 190, both in range.
bool ColourNear(uint32_t actual, COLORREF expected) {
    int r = int((actual >> 16) & 0xFF), g = int((actual >> 8) & 0xFF), b = int(actual & 0xFF);
    return std::abs(r - GetRValue(expected)) <= 12 && std::abs(g - GetGValue(expected)) <= 12 &&
           std::abs(b - GetBValue(expected)) <= 12;
}

// Paths below are built by appending file names directly to this folder.
std::wstring SkinDir() {
    return FixtureDir(L"activex\\skin");
}

// The fixture module as the elements load it, and its exports.
struct Fixture {
    // From how Log uses it, LogFunc returns the log's length when given no buffer, and otherwise
    // the count of characters it copied.
    typedef int(__cdecl* LogFunc)(wchar_t*, int);
    typedef void(__cdecl* VoidFunc)();
    typedef int(__cdecl* CountFunc)();
    typedef void(__cdecl* OptionFunc)(const wchar_t*);

    // Resolves the exports by name; a missing one stays null, and SetUp asserts only on module,
    // log and accelerators.
    Fixture() {
        module = LoadLibraryW((SkinDir() + kModule).c_str());
        log = reinterpret_cast<LogFunc>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureLog")));
        clear = reinterpret_cast<VoidFunc>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureClearLog")));
        live = reinterpret_cast<CountFunc>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureLiveObjects")));
        option = reinterpret_cast<OptionFunc>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureSetOption")));
        accelerators = reinterpret_cast<CountFunc>(
            reinterpret_cast<void*>(GetProcAddress(module, "FixtureAcceleratorEntries")));
    }
    // Two calls: the first sizes the buffer, with one extra slot for the terminator, and the
    // second copies into it; the string is then cut to the count actually written.
    std::wstring Log() const {
        std::wstring text(size_t(log(nullptr, 0)) + 1, L'\0');
        text.resize(size_t(log(&text[0], int(text.size()))));
        return text;
    }
    // Searches for the text followed by a newline, so it matches text that ends a log line:
    // "Windowed.Close 1" does not match "Windowed.Close 10".
    bool Logged(const std::wstring& line) const { return Log().find(line + L"\n") != std::wstring::npos; }
    // Where the first line holding `part` stands in the log, npos when none does.
    size_t Where(const std::wstring& part) const { return Log().find(part); }

    HMODULE module;
    LogFunc log;
    VoidFunc clear;
    // Objects of the module still alive; the tests expect zero once the dialog is gone.
    CountFunc live;
    // Switches a behaviour of the fixture before a dialog is opened, as with "player-close-fails".
    OptionFunc option;
    CountFunc accelerators;   // entries of the last accelerator table a site handed out
};

struct HostWindows {
    std::vector<HWND> found;
};

// Enumeration callback that keeps every window whose class is ActiveXWnd, the element's host
// window, and returns TRUE so enumeration runs over all children.
BOOL CALLBACK CollectHostWindow(HWND hwnd, LPARAM param) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 63);
    if (lstrcmpW(name, L"ActiveXWnd") == 0) {
        reinterpret_cast<HostWindows*>(param)->found.push_back(hwnd);
    }
    return TRUE;
}

// Each test gets OLE, the system object over the skin folder, the loaded fixture module and a
// fresh recording handler, and opens at most one dialog at a time.
class ActiveX : public ::testing::Test {
protected:
    // OLE as the program starts it, before the system object.
    ActiveX() : attached_((AfxEnableControlContainer(), AttachCompoundLayer())), system_(SkinDir()) {}

    // ASSERT in SetUp stops the test before its body runs, so every test may call log and
    // accelerators.
    void SetUp() override {
        ASSERT_NE(fixture_.module, nullptr);
        ASSERT_NE(fixture_.log, nullptr);
        ASSERT_NE(fixture_.accelerators, nullptr);
        // The module's log outlives dialogs, so it is cleared here; Logged and Where then see only
        // this test's entries.
        fixture_.clear();
        handler_ = new RecordingHandler;
        system_->AddHandler(handler_);   // the system object deletes it
    }

    // Wraps the body elements in a dialog document, shows the dialog at 480 by 400 without taking
    // focus and pumps messages so the controls are created and painted; returns null if the dialog
    // could not be made.
    CDlgBase* Open(const std::wstring& body) {
        std::wstring xml = L"<?xml version=\"1.0\"?><dlg><body>" + body + L"</body></dlg>";
        dialog_ = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
        if (dialog_ != nullptr) {
            dialog_->SetWindowPos(nullptr, 40, 40, 480, 400, SWP_NOZORDER | SWP_NOACTIVATE);
            dialog_->ShowWindow(SW_SHOWNOACTIVATE);
            PumpFor(150);
        }
        return dialog_;
    }
    // Removes the dialog through the system object and pumps briefly, so the release checks that
    // follow see the controls gone.
    void CloseDialog() {
        system_->RemoveDuiDialog(dialog_);
        dialog_ = nullptr;
        PumpFor(50);
    }
    template <class T>
    T* Find(const wchar_t* name) {
        // Null when no element has the name or when it is of another type.
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }
    HWND Window() const { return dialog_->GetSafeHwnd(); }
    // EnumChildWindows descends into all descendants, so host windows are found however deeply
    // they are nested.
    std::vector<HWND> HostWindowsOf(HWND parent) {
        HostWindows windows;
        EnumChildWindows(parent, CollectHostWindow, reinterpret_cast<LPARAM>(&windows));
        return windows.found;
    }
    // Maps both corners of the window's screen rectangle into the dialog's client coordinates, so
    // the result compares directly with an element's pos.
    CRect ClientRectOf(HWND window) {
        CRect rect;
        ::GetWindowRect(window, &rect);
        ::MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // What the screen shows at a client point of the dialog, once the colour is there.
    bool ShowsColour(int x, int y, COLORREF colour) {
        // Polls for up to 3000 ms, because painting arrives asynchronously.
        return PumpUntil([&] { return ColourNear(ClientPixel(Window(), x, y), colour); }, 3000);
    }
    // A press and release at a client point, posted to the window the pointer is over there, as the
    // system would deliver them.
    void ClickOver(int x, int y) {
        // The click goes to the topmost window at the point, possibly a control's own child
        // window, in that window's client coordinates: the dialog point (70,50) over a host at
        // (20,30) reaches the control as (50,20).
        POINT screen = {x, y};
        ::ClientToScreen(Window(), &screen);
        HWND target = WindowFromPoint(screen);
        ClickAt(target, screen.x - ClientOrigin(target).x, screen.y - ClientOrigin(target).y);
    }
    static POINT ClientOrigin(HWND window) {
        POINT origin = {0, 0};
        ::ClientToScreen(window, &origin);
        return origin;
    }
    // The program's own log file in the skin folder, read whole for failure messages.
    std::string LogText() { return ReadFileBytes(SkinDir() + L"activex.log"); }

    // Members are built in declaration order: attached_ first, whose comma expression enables
    // control containment and attaches the compound layer, then system_, then fixture_, which
    // loads the module only after both.
    BOOL attached_;
    SystemScope system_;
    Fixture fixture_;
    // Owned by the system object after SetUp; kept only to read the messages it received.
    RecordingHandler* handler_ = nullptr;
    // Set by Open and cleared by CloseDialog; the helpers that use it need an open dialog.
    CDlgBase* dialog_ = nullptr;
};

// A self-closing tag; attributes must already be quoted and separated by spaces.
std::wstring Element(const std::wstring& tag, const std::wstring& attributes) {
    return L"<" + tag + L" " + attributes + L"/>";
}

}  // namespace

// ---- windowed and windowless controls from the skin's module ----

TEST_F(ActiveX, WindowedControlLivesInItsHostWindowPaintsItAndTakesTheClick) {
    ASSERT_NE(Open(Element(L"activex", L"name=\"ax\" modulename=\"ActiveXFixture.dll\" clsid=\"" +
                                           std::wstring(kWindowed) + L"\" pos=\"20,30,220,130\"")),
              nullptr);
    CDuiActiveX* element = Find<CDuiActiveX>(L"ax");
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetOleObject(), nullptr);

    std::vector<HWND> hosts = HostWindowsOf(Window());
    ASSERT_EQ(hosts.size(), 1u);
    // The element reports its host window as its native window.
    EXPECT_EQ(element->GetNativeHwnd(), hosts[0]);
    EXPECT_EQ(ClientRectOf(hosts[0]), CRect(20, 30, 220, 130)) << "the host window follows the element";
    // The control's own window must fill the host exactly, hence the same client rectangle.
    HWND own = GetWindow(hosts[0], GW_CHILD);
    ASSERT_NE(own, nullptr) << "the control's own window is a child of the host window";
    EXPECT_EQ(ClientRectOf(own), CRect(20, 30, 220, 130));

    EXPECT_TRUE(ShowsColour(120, 80, RGB(0, 0, 200))) << "the control paints its window";
    // A point outside the element stays unpainted, so the colour is not the whole dialog.
    EXPECT_FALSE(ColourNear(ClientPixel(Window(), 10, 10), RGB(0, 0, 200)));

    // The logged point is in the control's own coordinates: 70 - 20 = 50 and 50 - 30 = 20.
    ClickOver(70, 50);
    EXPECT_TRUE(PumpUntil([&] { return fixture_.Logged(L"Windowed.Click 50,20"); })) << fixture_.Log();

    // Made in the order a container follows: site before the verb, host names, activation.
    EXPECT_LT(fixture_.Where(L"Windowed.InitNew"), fixture_.Where(L"Windowed.SetClientSite"));
    EXPECT_TRUE(fixture_.Logged(L"Windowed.SetHostNames UIActiveX"));
    EXPECT_TRUE(fixture_.Logged(L"Windowed.DoVerb -5"));
    EXPECT_TRUE(fixture_.Logged(L"Windowed.ActivatedWindowed 0x00000000"));
    EXPECT_TRUE(fixture_.Logged(L"Windowed.WindowContext 0x00000000 frame=1 accel=1 entries=1 table=1"))
        << "the frame information carries a table of one empty accelerator";

    CloseDialog();
    // Reads the count after the dialog is gone, so zero means the table handed out by the site no
    // longer has entries.
    EXPECT_EQ(fixture_.accelerators(), 0) << "the site's accelerator table went with it";
    EXPECT_TRUE(fixture_.Logged(L"Windowed.Close 1"));
    EXPECT_TRUE(fixture_.Logged(L"Windowed.SetClientSite(null)"));
    // Zero live objects plus no "OverRelease" entry means each reference was released exactly as
    // often as it was taken.
    EXPECT_EQ(fixture_.live(), 0) << "every reference to the control was released";
    EXPECT_EQ(fixture_.Where(L"OverRelease"), std::wstring::npos);
}

TEST_F(ActiveX, WindowlessControlIsDrawnIntoTheDialogAndGetsItsClickThroughTheElement) {
    ASSERT_NE(Open(Element(L"activex", L"name=\"ax\" modulename=\"ActiveXFixture.dll\" clsid=\"" +
                                           std::wstring(kWindowless) + L"\" pos=\"40,50,240,150\"")),
              nullptr);
    CDuiActiveX* element = Find<CDuiActiveX>(L"ax");
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetOleObject(), nullptr);
    // The windowless control has no host window of its own; the element draws it and routes its
    // input.
    EXPECT_TRUE(fixture_.Logged(L"Windowless.ActivatedWindowless 0x00000000"));
    EXPECT_LT(fixture_.Where(L"Windowless.SetClientSite"), fixture_.Where(L"Windowless.InitNew"))
        << "a control that asks for its site first gets it before InitNew";

    // A synchronous repaint, so the dialog draws the control through the view object before the
    // pixel is read.
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(ShowsColour(140, 100, RGB(200, 0, 0))) << "drawn by the dialog through the view object";
    EXPECT_FALSE(ColourNear(ClientPixel(Window(), 20, 20), RGB(200, 0, 0)));
    // Bounds and window bounds are both the element's pos in dialog client coordinates.
    EXPECT_TRUE(fixture_.Logged(L"Windowless.Draw 1 windowbounds=40,50,240,150"))
        << "the element's rectangle as bounds and as window bounds";

    // No child window lies there, so the dialog gets the click and the element passes on the
    // dialog's coordinates unchanged: (60,70), not a point relative to the element at (40,50).
    ClickOver(60, 70);
    EXPECT_TRUE(PumpUntil([&] { return fixture_.Logged(L"Windowless.Click 60,70"); })) << fixture_.Log();

    CloseDialog();
    EXPECT_EQ(fixture_.live(), 0);
    EXPECT_EQ(fixture_.Where(L"OverRelease"), std::wstring::npos);
}

// ---- class ids through the registry ----

namespace {

// The windowed class registered in the test prefix under its class id and a ProgID, removed
// when the object goes.
class RegisteredWindowedClass {
public:
    // Writes the in-process server path, its threading model and the ProgID's class id as registry
    // values under HKEY_LOCAL_MACHINE, so the element can create the class without a module name.
    RegisteredWindowedClass() {
        std::wstring clsidKey = std::wstring(L"Software\\Classes\\CLSID\\") + kWindowed;
        Set(clsidKey + L"\\InprocServer32", L"", SkinDir() + kModule);
        Set(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
        Set(L"Software\\Classes\\ZTFixture.Windowed\\CLSID", L"", kWindowed);
    }
    // Deletes both key trees with everything under them; this runs even when an assertion ends the
    // test early.
    ~RegisteredWindowedClass() {
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Classes\\CLSID\\") + kWindowed).c_str());
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\ZTFixture.Windowed");
    }
    // Creates the key if missing and writes a REG_SZ value; an empty name sets the key's default
    // value, and a key that cannot be opened leaves the value unset silently.
    static void Set(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        HKEY opened = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                            nullptr) == ERROR_SUCCESS) {
            // The byte count includes the terminating null: (length + 1) * sizeof(wchar_t).
            RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD((value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(opened);
        }
    }
};

}  // namespace

TEST_F(ActiveX, RegisteredClassIsMadeByClassIdAndByProgIdAndAnUnknownOneIsLogged) {
    RegisteredWindowedClass registered;
    // None of the three elements names a module, so the element has to resolve each class id, or
    // the ProgID, through the registry.
    ASSERT_NE(Open(Element(L"activex", L"name=\"by.id\" clsid=\"" + std::wstring(kWindowed) + L"\" pos=\"10,10,110,60\"") +
                   Element(L"activex", L"name=\"by.progid\" clsid=\"ZTFixture.Windowed\" pos=\"10,70,110,120\"") +
                   Element(L"activex", L"name=\"unknown\" clsid=\"{5A1E0001-7A11-4C0D-9E11-00A0C0DE00FF}\" pos=\"10,130,110,180\"")),
              nullptr);
    EXPECT_NE(Find<CDuiActiveX>(L"by.id")->GetOleObject(), nullptr);
    EXPECT_NE(Find<CDuiActiveX>(L"by.progid")->GetOleObject(), nullptr);
    // An unregistered class id leaves the element without an object and without a host window, so
    // only two host windows exist.
    EXPECT_EQ(Find<CDuiActiveX>(L"unknown")->GetOleObject(), nullptr);
    EXPECT_EQ(HostWindowsOf(Window()).size(), 2u);
    // (60,95) lies inside the by.progid element's rectangle, so this shows that the control made
    // by ProgID paints.
    EXPECT_TRUE(ShowsColour(60, 95, RGB(0, 0, 200)));
    EXPECT_TRUE(WaitForLine(SkinDir() + L"activex.log",
                            "CoCreateInstance {5A1E0001-7A11-4C0D-9E11-00A0C0DE00FF} failed", 3000))
        << LogText();
    CloseDialog();
    EXPECT_EQ(fixture_.live(), 0);
}

TEST_F(ActiveX, ModuleIsTakenOnlyFromTheSkinFolder) {
    // A name outside the skin folder is refused; the class is not registered either.
    ASSERT_NE(Open(Element(L"activex", L"name=\"outside\" modulename=\"..\\ActiveXFixture.dll\" clsid=\"" +
                                           std::wstring(kWindowed) + L"\" pos=\"10,10,110,60\"") +
                   Element(L"activex", L"name=\"missing\" modulename=\"NoSuchModule.dll\" clsid=\"" +
                                           std::wstring(kWindowed) + L"\" pos=\"10,70,110,120\"")),
              nullptr);
    // A module name that climbs out of the skin folder is refused, and since the class is not
    // registered there is no fallback either.
    EXPECT_EQ(Find<CDuiActiveX>(L"outside")->GetOleObject(), nullptr);
    EXPECT_EQ(Find<CDuiActiveX>(L"missing")->GetOleObject(), nullptr);
    // Only the missing module's failure is awaited in the program log.
    EXPECT_TRUE(WaitForLine(SkinDir() + L"activex.log", "Load ActiveX module NoSuchModule.dll failed", 3000));
    EXPECT_EQ(fixture_.live(), 0);
}

TEST_F(ActiveX, DelayCreateWaitsForThePositionAndThenUsesTheModule) {
    ASSERT_NE(Open(Element(L"activex", L"name=\"late\" delaycreate=\"true\" clsid=\"" + std::wstring(kWindowed) +
                                           L"\" modulename=\"ActiveXFixture.dll\" pos=\"10,10,110,60\"")),
              nullptr);
    EXPECT_NE(Find<CDuiActiveX>(L"late")->GetOleObject(), nullptr);
    // The rectangles the control is given are relative to its host window: pos 10,10,110,60
    // becomes 0,0,100,50.
    EXPECT_TRUE(fixture_.Logged(L"Windowed.SetObjectRects 0,0,100,50"));
    CloseDialog();
    EXPECT_EQ(fixture_.live(), 0);
}

// ---- the browser-like control ----

namespace {

// One row per attribute set, run in turn against the same fixture browser.
struct BrowserCase {
    const wchar_t* attributes;
    bool forwarded;                 // the events reach the handler
    const wchar_t* hostInfo;        // GetHostInfo's flags
    const wchar_t* contextMenu;     // ShowContextMenu's answer
    const wchar_t* download;        // what FileDownload's Cancel holds afterwards
};

// Absolute file urls and what the browser is asked to open for each: a path with a drive
// without its scheme, every other absolute form (three slashes, a UNC name, a server) as written,
// which is how the browser opens it.
struct FileUrl {
    const wchar_t* url;
    const wchar_t* navigated;
};

// Shared with the WebBrowserUrl test, which expects ResolvePageUrl to produce exactly these
// navigated values.
const FileUrl kAbsoluteFileUrls[] = {
    {L"file://C:/x.htm", L"C:/x.htm"},
    {L"file://C:\\page.html", L"C:\\page.html"},
    {L"file:///C:/x.htm", L"file:///C:/x.htm"},
    {L"file://\\\\server\\x", L"file://\\\\server\\x"},
    {L"file://server/share/x", L"file://server/share/x"},
};

// The first row routes events to the handler and switches off the context menu and scroll bars;
// the empty row keeps every default, so its flags and answers differ from the first.
const BrowserCase kBrowserCases[] = {
    {L"duimsg=\"invoke\" show-contextmenu=\"0\" show-scroll=\"0\"", true,
     L"Browser.HostInfo 0x00000000 flags=0xC", L"Browser.ShowContextMenu 0x00000000",
     L"Browser.FileDownload cancel=1"},
    {L"", false, L"Browser.HostInfo 0x00000000 flags=0x4", L"Browser.ShowContextMenu 0x00000001",
     L"Browser.FileDownload cancel=0"},
};

}  // namespace

TEST_F(ActiveX, BrowserLikeControlNavigatesAndItsEventsReachTheHandlerByDispatchId) {
    // Each row opens and closes its own dialog, clearing the fixture log and the handler's
    // messages first so one row cannot satisfy the next.
    for (const BrowserCase& c : kBrowserCases) {
        SCOPED_TRACE(testing::Message() << "attributes " << ToUtf8(c.attributes));
        fixture_.clear();
        handler_->received.clear();
        ASSERT_NE(Open(Element(L"webbrowser", L"name=\"web\" modulename=\"ActiveXFixture.dll\" url=\"file://page.html\" " +
                                                  std::wstring(c.attributes) + L" pos=\"10,10,310,210\"")),
                  nullptr);
        ASSERT_NE(Find<CDuiWebBrowserCtrl>(L"web"), nullptr);
        // The events are fired after Navigate returns, once the posted message is handled, and
        // FileDownload is fired last, so waiting for it means all of them have been fired.
        ASSERT_TRUE(PumpUntil([&] { return fixture_.Where(L"Browser.FileDownload") != std::wstring::npos; }));
        EXPECT_TRUE(fixture_.Logged(L"Browser.Navigate " + SkinDir() + L"page.html")) << fixture_.Log();
        // The first sink advised gets cookie 1; Unadvise below must use the same cookie.
        EXPECT_TRUE(fixture_.Logged(L"Browser.Advise 1"));
        EXPECT_TRUE(fixture_.Logged(c.hostInfo)) << fixture_.Log();
        EXPECT_TRUE(fixture_.Logged(c.contextMenu));
        EXPECT_TRUE(fixture_.Logged(L"Browser.External 0x00000000 id=1 invoke=0x00000000 typeinfo=0x8002000B null=1"))
            << "the page's external object takes any name";
        EXPECT_TRUE(fixture_.Logged(c.download)) << "a download the page starts is not cancelled";
        // These dispatch ids must reach the handler exactly when the row forwards events, each
        // with a non-zero wParam.
        for (UINT event : {250u, 252u, 259u, 270u}) {
            const ReceivedMessage* got = handler_->Find(L"web", event);
            EXPECT_EQ(got != nullptr, c.forwarded) << "event " << event;
            if (got != nullptr) {
                EXPECT_NE(got->wParam, 0u) << "the event's parameters";
            }
        }
        EXPECT_TRUE(ShowsColour(150, 100, RGB(0, 160, 0)));
        // SetUrl navigates at once, so each expected url must already be logged when SetUrl
        // returns.
        for (const FileUrl& absolute : kAbsoluteFileUrls) {
            Find<CDuiWebBrowserCtrl>(L"web")->SetUrl(absolute.url);
            EXPECT_TRUE(fixture_.Logged(L"Browser.Navigate " + std::wstring(absolute.navigated)))
                << ToUtf8(absolute.url);
        }
        CloseDialog();
        EXPECT_TRUE(fixture_.Logged(L"Browser.Unadvise 1"));
        // The fixture logs "SinkLeftAdvised" when it is destroyed while still holding a sink.
        EXPECT_EQ(fixture_.Where(L"SinkLeftAdvised"), std::wstring::npos);
        EXPECT_EQ(fixture_.live(), 0);
    }
}

// A name after "file://" (bare, or with backslashes) is a page of the skin folder; an absolute
// file url is left a url the browser opens; other urls are kept as they are.
TEST(WebBrowserUrl, FileNamesGoIntoTheSkinFolderAndAbsoluteFileUrlsStayWorkingUrls) {
    // No fixture: ResolvePageUrl is static and resolves against the program's root path.
    CString root = DuiSystem::GetRootPath();
    std::vector<std::pair<const wchar_t*, CString>> cases = {
        {L"file://page.html", root + L"page.html"},
        {L"file://sub\\page.html", root + L"sub\\page.html"},
        {L"file://", root},
        {L"file:///page.html", L"file:///page.html"},
        {L"http://example.com/", L"http://example.com/"},
        {L"FILE://page.html", L"FILE://page.html"},
    };
    for (const FileUrl& absolute : kAbsoluteFileUrls) {
        cases.emplace_back(absolute.url, absolute.navigated);
    }
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(CDuiWebBrowserCtrl::ResolvePageUrl(c.first).GetString()), ToUtf8(c.second.GetString()))
            << ToUtf8(c.first);
    }
}

// ---- Flash ----

TEST_F(ActiveX, FlashWithoutThePlayerMakesNoElementAndSaysSo) {
    // Removes the player key so the flash element finds no player.
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, kFlashKey);
    ASSERT_NE(Open(Element(L"flash", L"name=\"movie\" modulename=\"ActiveXFixture.dll\" url=\"movie.swf\" pos=\"10,10,110,60\"")),
              nullptr);
    // No element is made at all, unlike an ActiveX element whose object fails, which still exists
    // with a null object.
    EXPECT_EQ(dialog_->FindControl(L"movie"), nullptr);
    EXPECT_TRUE(WaitForLine(SkinDir() + L"activex.log", "Flash player is not installed", 3000));
    EXPECT_EQ(fixture_.Where(L"Flash."), std::wstring::npos);
    EXPECT_TRUE(HostWindowsOf(Window()).empty());
}

TEST_F(ActiveX, FlashPlaysItsMovieWithTheSandboxKept) {
    // Points the player path at the fixture module only while the dialog is being made.
    RegisteredWindowedClass::Set(kFlashKey, L"PlayerPath", SkinDir() + kModule);
    ASSERT_NE(Open(Element(L"flash", L"name=\"movie\" modulename=\"ActiveXFixture.dll\" transparent=\"1\" "
                                     L"url=\"movie.swf\" pos=\"10,10,110,60\"")),
              nullptr);
    // The key is removed right after creation so that no later test sees a player; the element
    // already made is unaffected.
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, kFlashKey);
    ASSERT_NE(dialog_->FindControl(L"movie"), nullptr);
    EXPECT_TRUE(fixture_.Logged(L"Flash.WMode=transparent")) << fixture_.Log();
    EXPECT_TRUE(fixture_.Logged(L"Flash.AllowScriptAccess=sameDomain"));
    EXPECT_TRUE(fixture_.Logged(L"Flash.Movie=" + SkinDir() + L"movie.swf"));
    // The "\n" makes Where match only a line ending in "Flash.Play", and the movie must be set
    // before playing starts.
    EXPECT_LT(fixture_.Where(L"Flash.Movie="), fixture_.Where(L"Flash.Play\n"));
    EXPECT_EQ(fixture_.Where(L"DisableLocalSecurity"), std::wstring::npos);
    EXPECT_TRUE(ShowsColour(60, 35, RGB(200, 120, 0)));
    CloseDialog();
    EXPECT_EQ(fixture_.live(), 0);
}

// ---- the media-player-like control ----

TEST_F(ActiveX, MediaPlayerOpensItsUrlAndHidingSwitchesItsInterfaceOff) {
    // Each pass runs against a fresh log, and the second sets the fixture's close to fail before
    // the dialog opens.
    for (bool closeFails : {false, true}) {
        SCOPED_TRACE(closeFails ? "close fails as Wine's does" : "close succeeds");
        fixture_.clear();
        if (closeFails) {
            fixture_.option(L"player-close-fails");
        }
        ASSERT_NE(Open(Element(L"mediaplayer", L"name=\"player\" modulename=\"ActiveXFixture.dll\" url=\"skin:clip\" "
                                               L"pos=\"10,10,210,110\"")),
                  nullptr);
        CDuiMediaPlayer* player = Find<CDuiMediaPlayer>(L"player");
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(fixture_.Logged(L"Player.close"));
        // The skin url "skin:clip" is turned into a media path of the skin folder with the .wmv
        // extension.
        EXPECT_TRUE(fixture_.Logged(L"Player.put_URL media\\clip.wmv")) << fixture_.Log();
        EXPECT_TRUE(ShowsColour(110, 60, RGB(160, 0, 160)));

        // Hiding switches the player's interface mode and leaves its window visible.
        player->SetControlWndVisible(FALSE);
        EXPECT_TRUE(fixture_.Logged(L"Player.put_uiMode Invisible"));
        EXPECT_TRUE(IsWindowVisible(player->GetNativeHwnd())) << "the player keeps its window";
        player->SetControlWndVisible(TRUE);
        EXPECT_TRUE(fixture_.Logged(L"Player.put_uiMode full"));
        if (closeFails) {
            // Only a failing close writes this line to the program log.
            EXPECT_TRUE(WaitForLine(SkinDir() + L"activex.log", "Media player close failed", 3000));
        }
        CloseDialog();
        EXPECT_EQ(fixture_.live(), 0);
    }
}

// ---- Wine's own controls ----
// Under the test bed Wine's browser runs without its page engine (mshtml is switched off), so it
// fires no navigation events for a local page; what it can show is its creation, its activation
// in the host window and its acceptance of the navigation.

TEST_F(ActiveX, WinesWebBrowserIsActivatedInItsHostWindowAndTakesTheNavigation) {
    // Without a module name the system's own browser class is created.
    ASSERT_NE(Open(Element(L"webbrowser", L"name=\"web\" duimsg=\"invoke\" url=\"file://page.html\" pos=\"10,10,410,310\"")),
              nullptr);
    CDuiWebBrowserCtrl* browser = Find<CDuiWebBrowserCtrl>(L"web");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->GetOleObject(), nullptr) << LogText();
    std::vector<HWND> hosts = HostWindowsOf(Window());
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(ClientRectOf(hosts[0]), CRect(10, 10, 410, 310));
    HWND own = GetWindow(hosts[0], GW_CHILD);
    ASSERT_NE(own, nullptr) << "the browser made its window in the host window";
    EXPECT_EQ(ClientRectOf(own), CRect(10, 10, 410, 310));
    CString location = browser->GetLocationURL();
    // The location reported back is a file url that ends with the page name.
    EXPECT_EQ(location.Left(7), CString(L"file://")) << ToUtf8(location.Str());
    EXPECT_EQ(location.Right(9), CString(L"page.html")) << "the page in the skin folder";
    // An absolute file url opens the file it names (the url, and the location the browser shows).
    const FileUrl opened[] = {
        {L"file:///C:/x.htm", L"file://C:\\x.htm"},
        {L"file://\\\\server\\x", L"file://\\\\server\\x"},
        {L"file://server/share/x", L"file://\\\\server\\share\\x"},
    };
    // These locations are the ones the browser reports, which differ from what kAbsoluteFileUrls
    // expects the element to pass to Navigate.
    for (const FileUrl& url : opened) {
        browser->SetUrl(url.url);
        EXPECT_TRUE(PumpUntil([&] { return browser->GetLocationURL() == url.navigated; }, 3000))
            << ToUtf8(url.url) << " opened " << ToUtf8(browser->GetLocationURL().Str());
    }
    CloseDialog();
}

// Wine 8's media player answers E_NOTIMPL to close and put_uiMode; the element logs and goes on.
// When it closes it releases its client site once too often: the dialog still closes, and the
// process goes on.
TEST_F(ActiveX, WinesMediaPlayerIsActivatedAndItsMissingCallsAreSurvived) {
    ASSERT_NE(Open(Element(L"mediaplayer", L"name=\"player\" url=\"clip.wmv\" pos=\"10,10,210,110\"")), nullptr);
    CDuiMediaPlayer* player = Find<CDuiMediaPlayer>(L"player");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetOleObject(), nullptr) << LogText();
    EXPECT_EQ(HostWindowsOf(Window()).size(), 1u);
    player->SetControlWndVisible(FALSE);
    player->SetControlWndVisible(TRUE);
    // Both failures are logged with their result, and the element carries on to show and close
    // normally.
    EXPECT_TRUE(WaitForLine(SkinDir() + L"activex.log", "Media player close failed, result 0x80004001", 3000));
    EXPECT_TRUE(WaitForLine(SkinDir() + L"activex.log", "Media player put_uiMode failed, result 0x80004001", 3000));
    CloseDialog();
}
