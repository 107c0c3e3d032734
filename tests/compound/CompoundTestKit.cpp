// Shared pieces of the compound control tests.
#include "CompoundTestKit.h"

#include "compound/CompoundLayer.h"

namespace zt::test {

namespace {

// Attaches the compound layer before handing back the fixture skin folder, so the layer is in
// place before anything reads that skin.
std::wstring AttachedSkinDir() {
    AttachCompoundLayer();
    return FixtureDir(L"fixtures\\skin");
}

}  // namespace

// The helper runs in the base initialiser, so the layer is attached before SystemScope's
// constructor starts.
CompoundSystem::CompoundSystem() : SystemScope(AttachedSkinDir()) {}

LRESULT RowsRecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Messages of "list." and "grid." controls are recorded with lParam as it came and an empty
    // point, and return 0 without reaching the base handler.
    if (strName.Left(5) == L"list." || strName.Left(5) == L"grid.") {
        received.push_back(ReceivedMessage{uID, strName, uMsg, wParam, lParam, CPoint()});
        return 0;
    }
    return RecordingHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
}

int StrongPixels(const Pixels& pixels, const CRect& area, uint32_t colour) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            uint32_t pixel = pixels.At(x, y);
            bool strong = true;
            for (int shift : {16, 8, 0}) {
                int channel = int(pixel >> shift & 0xFF);
                // A channel counts where the colour's channel is nonzero only above 200, otherwise
                // only below 90: for 0xFF0000, 0xF01020 is strong, 0xF06020 is not (green 0x60 is
                // 96).
                strong = strong && ((colour >> shift & 0xFF) != 0 ? channel > 200 : channel < 90);
            }
            count += strong ? 1 : 0;
        }
    }
    return count;
}

void CompoundDialogTest::SetUp() {
    handler_ = new RowsRecordingHandler;
    system_->AddHandler(handler_);
}

CDlgBase* CompoundDialogTest::Open(const std::wstring& body) {
    // Parks the pointer in the screen's far corner so no control starts out under it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    std::wstring xml = L"<?xml version=\"1.0\"?><dlg><body>" + body + L"</body></dlg>";
    dialog_ = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"dlg_lists", FALSE);
    if (dialog_ != nullptr) {
        dialog_->SetWindowPos(nullptr, 40, 40, 480, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        dialog_->ShowWindow(SW_SHOWNOACTIVATE);
        Settle();
    }
    return dialog_;
}

void CompoundDialogTest::Post(UINT msg, WPARAM wParam, int x, int y) {
    dialog_->PostMessage(msg, wParam, MAKELPARAM(x, y));
}

void CompoundDialogTest::Click(int x, int y) {
    MoveTo(x, y);
    Press(x, y);
    Release(x, y);
}

void CompoundDialogTest::Wheel(int x, int y, int notches) {
    POINT screen = {x, y};
    ::ClientToScreen(Window(), &screen);
    for (int i = 0; i < notches; ++i) {
        // One message per notch, each one step towards the end; zero or fewer notches post
        // nothing.
        dialog_->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    }
}

void CompoundDialogTest::Settle() {
    // The condition is never true, so this pumps messages until the bound of 150 runs out.
    PumpUntil([] { return false; }, 150);
}

Pixels CompoundDialogTest::Capture() {
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Settle();
    return CaptureScreenOf(Window());
}

}  // namespace zt::test
