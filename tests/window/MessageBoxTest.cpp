// The skinned message box as the user sees it: only the button group of its type shows, with the
// type's icon, and a click on a reserved button ends it with that button's answer.
#include "WindowTestKit.h"

#include "window/DlgBase.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

const uint32_t kYes = 0x30C030;
const uint32_t kNo = 0xC03030;
const uint32_t kQuestionDisc = 0x3C965A;   // the question icon's disc, (60, 150, 90)

// What the box showed, taken from inside its own modal loop by a thread timer.
struct BoxLook {
    int ticks = 0;
    bool seen = false;
    std::vector<int> visibleGroups;
    uint32_t yesSpot = 0;
    uint32_t noSpot = 0;
    uint32_t iconSpot = 0;
    CString text;
};
BoxLook g_look;

void CALLBACK LookAndClickYes(HWND, UINT, UINT_PTR timer, DWORD) {
    DuiSystem* system = DuiSystem::Instance();
    CDlgBase* box = system != nullptr ? system->GetDuiDialog(L"dlg_msgbox") : nullptr;
    if (box == nullptr || !box->IsInitialised() || !box->IsWindowVisible() || ++g_look.ticks < 4) {
        return;
    }
    KillTimer(nullptr, timer);
    HWND window = box->GetSafeHwnd();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(window);
    g_look.seen = true;
    for (int i = 0; i < 10; ++i) {
        CControlBase* group = box->FindControl(CString(FormatWide(L"msgbox.type.%d", i).c_str()));
        if (group != nullptr && group->IsControlVisible()) {
            g_look.visibleGroups.push_back(i);
        }
    }
    if (CControlBaseFont* text = dynamic_cast<CControlBaseFont*>(box->FindControl(L"msgbox.text"))) {
        g_look.text = text->GetTitle();
    }
    g_look.yesSpot = ClientPixel(window, 40, 120);
    g_look.noSpot = ClientPixel(window, 110, 120);
    g_look.iconSpot = ClientPixel(window, 14, 46);
    // A click on "button.yes" of group 4 (bottom strip at y 100, the button at 10..70, 8..32).
    ClickAt(window, 40, 120);
}

TEST(SkinnedMessageBox, YesNoQuestionShowsOnlyItsGroupAndAnswersYesForAClickOnYes) {
    WindowSystem system;
    g_look = BoxLook();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, LookAndClickYes);
    int answer = DuiSystem::DuiMessageBox(nullptr, L"Really?", L"Question", 0x24);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_look.seen);
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(g_look.visibleGroups, std::vector<int>{4});
    EXPECT_EQ(g_look.text, L"Really?");
    EXPECT_EQ(g_look.yesSpot, kYes);
    EXPECT_EQ(g_look.noSpot, kNo);
    EXPECT_EQ(g_look.iconSpot, kQuestionDisc);
    EXPECT_EQ(system->GetDuiDialog(L"dlg_msgbox"), nullptr) << "the box is removed after its run";
}

TEST(SkinnedMessageBox, IconFollowsTheTypesIconBits) {
    struct Case {
        UINT type;
        LPCWSTR icon;
    } cases[] = {
        {0x00, L"skin:IDB_ICON_CHECK"},    {0x10, L"skin:IDB_ICON_ERROR"},
        {0x24, L"skin:IDB_ICON_QUESTION"}, {0x30, L"skin:IDB_ICON_WARN"},
        {0x40, L"skin:IDB_ICON_INFO"},     {0x50, L"skin:IDB_ICON_CHECK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DuiSystem::MessageBoxIconOf(c.type), c.icon) << c.type;
    }
}

}  // namespace
