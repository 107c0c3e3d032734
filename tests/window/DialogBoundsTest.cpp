// A toolkit dialog with thousands of controls resized while the pointer rests over it: the
// control under the pointer is found again once per layout, not once per control moved.
#include "WindowTestKit.h"
#include "PointCounting.h"

#include "window/DlgBase.h"

#include <gtest/gtest.h>

#include <string>

using namespace zt::test;

namespace {

// A control that counts how often anyone asks whether a point lies in it.
class ProbeControl : public PointCounting<CControlBase> {
public:
    using PointCounting::PointCounting;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"probe") == 0; }

    // CControlBase:
    void DrawControl(CDC&, const CRect&) override {}
};

LPCWSTR ProbeTag() {
    return L"probe";
}

// This makes a ProbeControl only for the tag "probe" and gives nullptr for any other tag.
CControlBase* CreateProbe(LPCWSTR tag, HWND owner, CControlBase* parent) {
    return lstrcmpW(tag, L"probe") == 0 ? new ProbeControl(owner, parent) : nullptr;
}

TEST(DialogBounds, AResizeUnderThePointerFindsTheHotControlOncePerLayout) {
    WindowSystem system;
    system->RegisterControlFactory(new ControlFactoryInfo{ProbeTag, CreateProbe, nullptr});
    const int kControls = 4000;
    std::wstring body;
    for (int i = 0; i < kControls; ++i) {
        // There are 80 controls to a row, 5 pixels apart, so control 81 sits at 5,5 and the 4000
        // controls fill 50 rows.
        int x = (i % 80) * 5;
        int y = (i / 80) * 5;
        // Control 0 gets pos "0,0,-396,-296". The checks at the end expect its right and bottom to
        // move with the dialog's size.
        body += L"<probe name=\"p" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x) + L"," + std::to_wstring(y) + L",-" +
                std::to_wstring(400 - x - 4) + L",-" + std::to_wstring(300 - y - 4) + L"\"/>";
    }
    std::wstring xml = L"<?xml version=\"1.0\"?><dlg width=\"400\" height=\"300\"><body>" + body +
                       L"</body></dlg>";
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    CControlBase* first = dialog->FindControl(CString(L"p0"));
    ASSERT_NE(first, nullptr);
    // The last name is "p3999", made by putting "p" in front of the number, so both ends of the
    // list exist.
    ASSERT_NE(dialog->FindControl(CString(std::to_wstring(kControls - 1).insert(0, L"p").c_str())), nullptr);
    dialog->SetWindowPos(HWND_TOPMOST, 100, 100, 400, 300, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The pointer rests at the centre of the dialog, which is shown at 100,100. The pumping
    // settles the hot control before counting starts.
    MoveMouse(100 + 200, 100 + 150);
    PumpFor(200);
    CRect before = first->GetRect();

    // The counter is reset here, so only the questions asked during the three resizes count.
    ProbeControl::asked = 0;
    DWORD start = ThreadCpuMs();
    for (int step = 1; step <= 3; ++step) {
        dialog->SetWindowPos(nullptr, 0, 0, 400 + 10 * step, 300 + 10 * step,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EXPECT_LT(ThreadCpuMs() - start, 10000u) << "three resizes";
    EXPECT_GT(ProbeControl::asked, 0) << "the pointer over the dialog makes a hot control search";
    // The bound is 3 resizes × 4 searches × 4000 controls, which makes 48000 questions.
    EXPECT_LE(ProbeControl::asked, 3LL * 4 * kControls) << "a few searches per resize, each over every control";
    CRect after = first->GetRect();
    // Three steps of 10 pixels end at 430 x 330, so the dialog is 30 larger each way, and so is
    // control 0's right and bottom.
    EXPECT_EQ(30, after.right - before.right) << "the controls followed the size";
    EXPECT_EQ(30, after.bottom - before.bottom);
    dialog->DestroyWindow();
}

}  // namespace
