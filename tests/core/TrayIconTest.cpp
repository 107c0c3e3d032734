// The tray icon: added to the first dialog's window with its icon, tip and callback message,
// changed, removed and added again on a new taskbar, seen through the notification data handed
// to the shell (the test bed has no tray host); and its clicks turned into handler messages.
#include "CoreTestKit.h"

#include "window/DlgBase.h"
#include "core/DuiHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using zt::test::BuildStoredZip;
using zt::test::FixtureDir;
using zt::test::PumpUntil;
using zt::test::ReadFileBytes;
using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;
using zt::test::SystemScope;

// One shell notification as the recorder saw it; the data is copied, so later changes by the
// caller leave the record as it was.
struct ShellCall {
    DWORD message;
    NOTIFYICONDATAW data;
};

// Every call to the shell proc is appended here, refused ones included; tests clear it before the
// step whose calls they count.
std::vector<ShellCall> g_calls;
int g_addsToRefuse = 0;   // the next NIM_ADD calls the shell refuses; -1 all of them

// Stands in for the shell: records the call, then refuses NIM_ADD while g_addsToRefuse is nonzero,
// counting a positive value down once per refusal; -1 is never counted down, so every add fails.
BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAW data) {
    g_calls.push_back({message, *data});
    if (message == NIM_ADD && g_addsToRefuse != 0) {
        if (g_addsToRefuse > 0) {
            --g_addsToRefuse;
        }
        return FALSE;
    }
    return TRUE;
}

// A 16 x 16 icon file, 32 bits per pixel.
std::string BuildIconFile() {
    std::string out;
    // Writes value in little-endian byte order, the order of the icon file's fields.
    auto put = [&out](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(char((value >> (8 * i)) & 0xFF));
        }
    };
    // Image size: the 40-byte header, 16 × 16 pixels of 4 bytes (1024), and an AND mask of 16 rows
    // padded to 4 bytes each (64), 1128 in all.
    const unsigned image = 40 + 16 * 16 * 4 + 16 * 4;
    put(0, 2); put(1, 2); put(1, 2);                            // icon file, one image
    put(16, 1); put(16, 1); put(0, 1); put(0, 1);               // 16 x 16
    // Planes 1, 32 bits per pixel, the image size, and offset 22: the 6-byte file header plus one
    // 16-byte directory entry.
    put(1, 2); put(32, 2); put(image, 4); put(22, 4);
    put(40, 4); put(16, 4); put(32, 4); put(1, 2); put(32, 2);  // header, twice the height
    // No compression, the size of the colour and mask data, then resolution and palette fields
    // left at zero.
    put(0, 4); put(16 * 16 * 4 + 16 * 4, 4); put(0, 4); put(0, 4); put(0, 4); put(0, 4);
    for (int i = 0; i < 16 * 16; ++i) {
        // Stored as the bytes E0 80 20 FF, that is blue, green, red, alpha, so each pixel reads
        // back as 0x2080E0 and fully opaque.
        put(0xFF2080E0u, 4);
    }
    // An all-zero AND mask keeps every pixel visible.
    out.append(16 * 4, '\0');
    return out;
}

// APP_NAME is the text the tip starts with when no tip is given.
std::string Resource(const std::string& extra) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
           "<res type=\"cfg\" name=\"logfile\" value=\"tray.log\"/>"
           "<res type=\"str\" name=\"APP_NAME\" value=\"ZT App\"/>" + extra + "</root>";
}

const char kTrayImage[] = "<res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"tray.ico\"/>";

class TrayIconTest : public ::testing::Test {
protected:
    // Writes the resources and both icon files, then starts the system from resourceFile; the
    // dialog is made only on request, so some tests can check what happens without one.
    void Start(const std::string& extra, bool withDialog = true, const std::wstring& resourceFile = L"xml\\resource.xml") {
        dir_.WriteFile(L"xml\\resource.xml", Resource(extra));
        dir_.WriteFile(L"tray.ico", BuildIconFile());
        dir_.WriteFile(L"other.ico", BuildIconFile());
        system_.reset(new SystemScope(dir_.Path(), resourceFile));
        if (withDialog) {
            dialog_ = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, L"dlg_main", FALSE);
            ASSERT_NE(nullptr, dialog_);
        }
    }
    void SetUp() override {
        // The recorder goes in before any system starts, so every shell call made by Start or a
        // test reaches it.
        previous_ = DuiSystem::SetShellNotifyProc(RecordShellCall);
        g_calls.clear();
        g_addsToRefuse = 0;
    }
    void TearDown() override {
        // The system is released while the recorder is still installed, so its removal of the icon
        // is recorded instead of going to the real shell.
        system_.reset();
        DuiSystem::SetShellNotifyProc(previous_);
    }
    // The system's own copy of the data it last gave the shell.
    const NOTIFYICONDATAW& Record() { return (*system_)->GetTrayIconData(); }

    ScratchDir dir_;
    std::unique_ptr<SystemScope> system_;
    CDlgBase* dialog_ = nullptr;
    DuiSystem::ShellNotifyProc previous_ = nullptr;
};

TEST_F(TrayIconTest, AddedToTheFirstDialogWithIconTipAndCallback) {
    Start(kTrayImage);
    ASSERT_TRUE((*system_)->InitTrayIcon(7, L"", L"", L"tray"));
    // The id passed in is kept on the dialog, while the shell is given uID 1.
    EXPECT_EQ(7u, dialog_->GetTrayIconID()) << "the first dialog keeps the id and the name";
    EXPECT_EQ(CString(L"tray"), dialog_->GetTrayIconName());
    ASSERT_EQ(1u, g_calls.size());
    const ShellCall& add = g_calls[0];
    EXPECT_EQ(DWORD(NIM_ADD), add.message);
    EXPECT_EQ(dialog_->GetSafeHwnd(), add.data.hWnd);
    EXPECT_EQ(1u, add.data.uID);
    // 7 is NIF_MESSAGE | NIF_ICON | NIF_TIP, and 0x404 is WM_USER + 4.
    EXPECT_EQ(7u, add.data.uFlags);
    EXPECT_EQ(0x404u, add.data.uCallbackMessage);
    EXPECT_NE(nullptr, add.data.hIcon);
    // An empty tip argument falls back to the APP_NAME string.
    EXPECT_STREQ(L"ZT App", add.data.szTip);
    EXPECT_GE(add.data.cbSize, DWORD(NOTIFYICONDATAW_V2_SIZE));
    // The data sent and the record the system keeps must match byte for byte.
    EXPECT_EQ(0, memcmp(&add.data, &Record(), sizeof(NOTIFYICONDATAW)));
}

// An icon's colour pixels as 0x00RRGGBB, row by row from the top; empty without an icon.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
    // Masks off the alpha byte so colours compare as 0xRRGGBB.
    uint32_t At(int x, int y) const { return data[size_t(y) * width + x] & 0xFFFFFF; }
};

IconPixels ReadIcon(HICON icon) {
    IconPixels pixels;
    ICONINFO info = {};
    // GetIconInfo hands back bitmaps that the caller must delete; on failure there is nothing to
    // free and the pixels stay empty.
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return pixels;
    }
    BITMAP bitmap = {};
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0) {
        BITMAPINFO header = {};
        header.bmiHeader.biSize = sizeof(header.bmiHeader);
        header.bmiHeader.biWidth = bitmap.bmWidth;
        // A negative height asks for rows from the top down, so data[0] is the top-left pixel.
        header.bmiHeader.biHeight = -bitmap.bmHeight;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        pixels.data.resize(size_t(bitmap.bmWidth) * size_t(bitmap.bmHeight));
        HDC screen = GetDC(nullptr);
        if (GetDIBits(screen, info.hbmColor, 0, UINT(bitmap.bmHeight), pixels.data.data(), &header,
                      DIB_RGB_COLORS) == bitmap.bmHeight) {
            pixels.width = bitmap.bmWidth;
            pixels.height = bitmap.bmHeight;
        } else {
            pixels.data.clear();
        }
        ReleaseDC(nullptr, screen);
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

// The icon file's own picture in the folder, and a PNG picture from the skin archive through the
// toolkit's icon loader, with the PNG's own pixels.
TEST_F(TrayIconTest, IconFilesAndPicturesBecomeTheIconThroughTheSkinsIconLoader) {
    const std::string png = ReadFileBytes(FixtureDir(L"fixtures") + L"quad.png");   // red, green / blue, clear
    ASSERT_FALSE(png.empty());
    dir_.WriteFile(L"skin.ui", BuildStoredZip({{"xml/resource.xml", Resource(kTrayImage)}, {"packed.png", png}}));
    Start(kTrayImage, true, L"skin.ui");

    ASSERT_TRUE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    IconPixels fromIco = ReadIcon(Record().hIcon);
    ASSERT_GT(fromIco.width, 0);
    // The middle pixel carries the colour written by BuildIconFile.
    EXPECT_EQ(0x2080E0u, fromIco.At(fromIco.width / 2, fromIco.height / 2)) << "the icon file's own picture";

    ASSERT_TRUE((*system_)->SetTrayIcon(L"packed.png"));
    ASSERT_NE(nullptr, Record().hIcon) << "a PNG from the archive";
    IconPixels packed = ReadIcon(Record().hIcon);
    // A 2 × 2 picture: red and green on top, blue at the bottom left; the clear pixel is not
    // checked.
    ASSERT_EQ(2, packed.width);
    EXPECT_EQ(0xFF0000u, packed.At(0, 0));
    EXPECT_EQ(0x00FF00u, packed.At(1, 0));
    EXPECT_EQ(0x0000FFu, packed.At(0, 1));

    // The changed icon was handed to the shell as well as kept in the record.
    EXPECT_EQ(Record().hIcon, g_calls.back().data.hIcon);

    // SetTrayIcon still succeeds for a name found nowhere; only the icon becomes null.
    ASSERT_TRUE((*system_)->SetTrayIcon(L"missing.png"));
    EXPECT_EQ(nullptr, Record().hIcon) << "a file found nowhere gives no icon";
}

// An icon file found nowhere gives no icon and leaves the log as it was.
TEST_F(TrayIconTest, AMissingIconFileIsNotLogged) {
    Start("<res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"gone.ico\"/>"
          "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>");
    ASSERT_TRUE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    EXPECT_EQ(nullptr, Record().hIcon);
    ASSERT_TRUE((*system_)->SetTrayIcon(L"missing.png"));
    EXPECT_EQ(nullptr, Record().hIcon);
    // The marker proves the log was written, so the absence of both file names below means nothing
    // was logged about them.
    DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"tray test marker");
    system_.reset();
    std::vector<std::wstring> lines = ReadUtf8Lines(dir_.Path() + L"tray.log");
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::wstring& line) { return line.find(L"tray test marker") != std::wstring::npos; }))
        << "the log is written";
    for (const std::wstring& line : lines) {
        EXPECT_EQ(std::wstring::npos, line.find(L"gone.ico")) << line;
        EXPECT_EQ(std::wstring::npos, line.find(L"missing.png")) << line;
    }
}

TEST_F(TrayIconTest, TipChangesAndIsCutAt127Characters) {
    Start(kTrayImage);
    ASSERT_TRUE((*system_)->InitTrayIcon(1, L"", L"Given tip", L"tray"));
    EXPECT_STREQ(L"Given tip", Record().szTip);
    const struct {
        CString text;
        std::wstring tip;
    } cases[] = {
        {L"Scanning", L"ZT App\nScanning"},
        {L"", L"ZT App"},
        {CString(L'x', 300), L"ZT App\n" + std::wstring(127 - 7, L'x')},
    };
    for (const auto& test : cases) {
        g_calls.clear();
        ASSERT_TRUE((*system_)->SetTrayTip(test.text));
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ(DWORD(NIM_MODIFY), g_calls[0].message);
        // 5 is NIF_MESSAGE | NIF_TIP: a tip change resends only the tip and the callback.
        EXPECT_EQ(5u, g_calls[0].data.uFlags);
        EXPECT_EQ(test.tip, std::wstring(g_calls[0].data.szTip));
    }
}

TEST_F(TrayIconTest, IconChangesThenANewTaskbarAddsItBackWhole) {
    Start(kTrayImage);
    ASSERT_TRUE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    HICON firstIcon = Record().hIcon;
    g_calls.clear();
    ASSERT_TRUE((*system_)->SetTrayIcon(L"other.ico"));
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(DWORD(NIM_MODIFY), g_calls[0].message);
    // 2 is NIF_ICON alone.
    EXPECT_EQ(2u, g_calls[0].data.uFlags);
    EXPECT_NE(nullptr, g_calls[0].data.hIcon);
    EXPECT_NE(firstIcon, g_calls[0].data.hIcon);

    // The shell restarted: the icon comes back with its icon, callback and tip.
    g_calls.clear();
    // The taskbar-created message returns 1 and adds the icon again with its icon, callback and
    // tip.
    EXPECT_EQ(1, SendMessageW(dialog_->GetSafeHwnd(), DuiSystem::GetTaskbarCreatedMessage(), 0, 0));
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(DWORD(NIM_ADD), g_calls[0].message);
    EXPECT_EQ(7u, g_calls[0].data.uFlags);
    EXPECT_EQ(0x404u, g_calls[0].data.uCallbackMessage);
    EXPECT_STREQ(L"ZT App", g_calls[0].data.szTip);

    // A shell that still has it takes the data as a change.
    g_calls.clear();
    // One refused NIM_ADD is recorded first, and then the same data is sent as NIM_MODIFY.
    g_addsToRefuse = 1;
    SendMessageW(dialog_->GetSafeHwnd(), DuiSystem::GetTaskbarCreatedMessage(), 0, 0);
    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ(DWORD(NIM_MODIFY), g_calls[1].message);
    EXPECT_EQ(7u, g_calls[1].data.uFlags);
}

TEST_F(TrayIconTest, RefusedAddIsTriedFourTimes) {
    Start(kTrayImage);
    // Two refusals and then a success make three calls; with every add refused, the fourth failure
    // ends the tries and InitTrayIcon fails.
    g_addsToRefuse = 2;
    EXPECT_TRUE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    EXPECT_EQ(3u, g_calls.size());
    g_calls.clear();
    g_addsToRefuse = -1;
    EXPECT_FALSE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    EXPECT_EQ(4u, g_calls.size());
}

TEST_F(TrayIconTest, RemovedIconClearsTheRecordAndRefusesChanges) {
    Start(kTrayImage);
    ASSERT_TRUE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    g_calls.clear();
    (*system_)->RemoveTrayIcon();
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(DWORD(NIM_DELETE), g_calls[0].message);
    EXPECT_EQ(dialog_->GetSafeHwnd(), g_calls[0].data.hWnd);
    // Removal clears the record, with cbSize 0 meaning no icon; after it, tip and icon changes
    // fail and a new taskbar adds nothing.
    EXPECT_EQ(0u, Record().cbSize);
    EXPECT_FALSE((*system_)->SetTrayTip(L"x"));
    EXPECT_FALSE((*system_)->SetTrayIcon(L"tray.ico"));
    SendMessageW(dialog_->GetSafeHwnd(), DuiSystem::GetTaskbarCreatedMessage(), 0, 0);
    EXPECT_EQ(1u, g_calls.size());
}

TEST_F(TrayIconTest, NothingIsAddedWithoutADialogOrAnIconName) {
    Start("", false);
    // An icon file name passed directly does not help without a dialog to own the icon.
    EXPECT_FALSE((*system_)->InitTrayIcon(1, L"tray.ico", L"", L"tray"));   // no dialog
    ASSERT_NE(nullptr, DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, L"", FALSE));
    // With a dialog but no IDB_TRAY_ICON resource, nothing is added either, and neither attempt
    // calls the shell.
    EXPECT_FALSE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));           // no "IDB_TRAY_ICON"
    EXPECT_FALSE((*system_)->SetTrayTip(L"x"));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(0u, Record().cbSize);
}

TEST_F(TrayIconTest, ReleaseRemovesTheIcon) {
    Start(kTrayImage);
    ASSERT_TRUE((*system_)->InitTrayIcon(1, L"", L"", L"tray"));
    system_.reset();
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(DWORD(NIM_DELETE), g_calls.back().message);
}

// Clicks on the icon, as the shell reports them, reach the handlers on the UI thread.
class ClickHandler : public CDuiHandler {
public:
    // thread_ is taken when the handler is built on the test's thread; each message records
    // whether it arrived on that same thread.
    explicit ClickHandler(std::vector<std::wstring>& seen) : seen_(seen) {}
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM, LPARAM) override {
        seen_.push_back(std::to_wstring(id) + L" " + name.GetString() + L" " + std::to_wstring(msg) +
                        (GetCurrentThreadId() == thread_ ? L" ui" : L" other"));
        return 0;
    }

private:
    std::vector<std::wstring>& seen_;
    DWORD thread_ = GetCurrentThreadId();
};

TEST_F(TrayIconTest, ClicksBecomeTrayIconMessagesForTheHandlers) {
    const struct {
        const char* config;
        UINT mouse;
        std::vector<std::wstring> expected;
        bool shown;
    } cases[] = {
        {"", WM_LBUTTONDOWN, {L"800 tray.icon 2 ui"}, false},
        {"", WM_RBUTTONUP, {L"800 tray.icon 3 ui"}, false},
        {"", WM_MOUSEMOVE, {}, false},
        {"", WM_LBUTTONDBLCLK, {}, true},
        {"<res type=\"cfg\" name=\"trayDbClickMsg\" value=\"1\"/>", WM_LBUTTONDBLCLK,
         {L"800 tray.icon 1 ui"}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.config << " " << test.mouse);
        // Each case needs a fresh system so that its config applies; the old one is released
        // before Start.
        system_.reset();
        Start(std::string(kTrayImage) + test.config);
        std::vector<std::wstring> seen;
        (*system_)->AddHandler(new ClickHandler(seen));
        // The dialog is hidden first, so a visible window afterwards can only come from the click.
        dialog_->ShowWindow(SW_HIDE);
        // wParam 1 is the uID the shell was given for the icon; lParam carries the mouse message
        // as the shell reports it.
        PostMessageW(dialog_->GetSafeHwnd(), CDlgBase::WM_DUI_TRAYICON, 1, test.mouse);
        // With nothing expected, the condition is never true, so the pump runs its whole 300 ms
        // before the check that no message came.
        PumpUntil([&] { return seen.size() >= test.expected.size() && !test.expected.empty(); },
                  test.expected.empty() ? 300 : 5000);
        EXPECT_EQ(test.expected, seen);
        EXPECT_EQ(test.shown, bool(dialog_->IsWindowVisible()));
    }
}

}  // namespace
