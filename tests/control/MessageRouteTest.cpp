// A click acts once, for the control clicked, however many controls of the skin share its id: a
// hundred "button.ok" stacked on one spot end their dialog once, and of two controls side by side
// with one id only the one clicked reports, in the dialog's body as inside a panel. Real clicks
// on a toolkit dialog under Wine.
#include "ControlTestKit.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zt::test;

namespace {

const UINT kEndDialog = WM_USER + 5;
const UINT kSentinel = WM_APP + 77;

// Counts the end-dialog messages that reach a window, and keeps them from it (so that every one
// of them is counted, and the dialog stays to be looked at); a sentinel posted after them tells
// when all that were queued before it have arrived.
class EndDialogCounter {
public:
    explicit EndDialogCounter(HWND window) : window_(window) {
        counter_ = this;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~EndDialogCounter() {
        if (IsWindow(window_)) {
            SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        }
        counter_ = nullptr;
    }

    // Waits for the first end-dialog message, then for everything queued with it.
    bool Settle() {
        if (!PumpUntil([&] { return !results.empty(); }, 10000)) {
            return false;
        }
        sentinelSeen_ = false;
        PostMessageW(window_, kSentinel, 0, 0);
        return PumpUntil([&] { return sentinelSeen_; }, 10000);
    }

    std::vector<WPARAM> results;   // wParam of every end-dialog message, in order

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == kEndDialog) {
            counter_->results.push_back(wParam);
            return 0;
        }
        if (msg == kSentinel) {
            counter_->sentinelSeen_ = true;
            return 0;
        }
        return CallWindowProcW(counter_->previous_, window, msg, wParam, lParam);
    }

    static inline EndDialogCounter* counter_ = nullptr;
    HWND window_;
    WNDPROC previous_ = nullptr;
    bool sentinelSeen_ = false;
};

class MessageRoute : public ControlDialogTest {
protected:
    CDlgBase* Open(const std::wstring& body) {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        return OpenDialog(body, CRect(0, 0, 320, 240));
    }

    // Every message of that number that reached the handlers, by control name.
    std::vector<std::wstring> Senders(UINT msg) const {
        std::vector<std::wstring> names;
        for (const ReceivedMessage& m : handler_->received) {
            if (m.msg == msg) {
                names.push_back(std::wstring(m.name));
            }
        }
        return names;
    }
};

TEST_F(MessageRoute, AHundredStackedOkButtonsEndTheirDialogOnceForOneClick) {
    const int kButtons = 100;
    std::wstring body;
    for (int i = 0; i < kButtons; ++i) {
        body += L"<button id=\"910\" name=\"button.ok\" pos=\"10,10,90,40\"/>";
    }
    CDlgBase* dialog = Open(body);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->FindControl(L"button.ok"), nullptr);
    EndDialogCounter counter(dialog->GetSafeHwnd());

    DWORD start = ThreadCpuMs();
    ClickAt(dialog->GetSafeHwnd(), 40, 25);
    ASSERT_TRUE(counter.Settle()) << "the click ended the dialog";
    EXPECT_LT(ThreadCpuMs() - start, 10000u);
    EXPECT_EQ(counter.results, std::vector<WPARAM>{IDOK}) << "one click, one end of the dialog";
}

// Two controls side by side share an id: clicking each reports that one, once, with its own name,
// whether they lie in the dialog's body or in a panel.
TEST_F(MessageRoute, OfTwoControlsSharingAnIdOnlyTheOneClickedReports) {
    const std::wstring pair =
        L"<testctl id=\"777\" name=\"ctl.first\" pos=\"10,10,60,40\"/>"
        L"<testctl id=\"777\" name=\"ctl.second\" pos=\"70,10,120,40\"/>";
    const struct {
        const wchar_t* where;
        std::wstring body;
    } kCases[] = {
        {L"body", pair},
        {L"panel", L"<div name=\"panel\" pos=\"0,0,200,100\">" + pair + L"</div>"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        CDlgBase* dialog = Open(c.body);
        ASSERT_NE(dialog, nullptr);
        const struct {
            int x;
            const wchar_t* name;
        } kClicks[] = {{90, L"ctl.second"}, {30, L"ctl.first"}};
        for (const auto& click : kClicks) {
            SCOPED_TRACE(click.name);
            handler_->received.clear();
            ClickAt(dialog->GetSafeHwnd(), click.x, 25);
            ASSERT_TRUE(PumpUntil([&] { return handler_->Got(click.name, 2); }));
            PumpFor(100);
            EXPECT_EQ(Senders(1), std::vector<std::wstring>{click.name}) << "one press, from the control pressed";
            EXPECT_EQ(Senders(2), std::vector<std::wstring>{click.name}) << "one click, from the control clicked";
        }
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
    }
}

}  // namespace
