// A handler may remove the control that is reporting to it, the panel around that control, or the
// whole dialog, while the report is being made: for every kind of control and every message a
// control sends, in a dialog under Wine driven by the window messages the input comes as, over a
// heap that poisons and holds back every freed block (PoisonedHeap). Nothing crashes, no freed
// block is written to, what was removed is gone once the message has been handled, and a dialog
// that stays still answers the mouse and the keys over the place where the control stood.
#include "CompoundTestKit.h"
#include "PoisonedHeap.h"

#include "compound/DuiComboBox.h"
#include "compound/DuiGridCtrl.h"
#include "compound/DuiListCtrl.h"
#include "compound/DuiTabCtrl.h"
#include "compound/DuiTreeCtrl.h"
#include "compound/PopupList.h"
#include "control/ControlBase.h"
#include "control/DuiLayout.h"
#include "core/DispatchScope.h"
#include "core/DuiHandler.h"
#include "core/DuiObjectRef.h"
#include "window/DlgPopup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

// ---- what the handler removes ----

enum Target { TARGET_CONTROL, TARGET_PANEL, TARGET_DIALOG };
const wchar_t* const kTargetNames[] = {L"the control", L"its panel", L"its dialog"};

// On the message it waits for (once armed) it removes its target at once, as an application's
// handler would: a control through its parent, the dialog through the system object.
class RemovingHandler : public CDuiHandler {
public:
    // CDuiHandler:
    LRESULT OnDuiMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        if (removed && name == sender) {
            ++reportsAfter;
        }
        if (!armed || removed || name != sender || msg != expected) {
            return 0;
        }
        removed = true;
        insideDispatch = DispatchScope::IsActive() != FALSE;
        remove();
        return 0;
    }

    void Expect(const CString& name, UINT msg, std::function<void()> removal) {
        sender = name;
        expected = msg;
        remove = std::move(removal);
        armed = removed = insideDispatch = false;
        reportsAfter = 0;
    }

    CString sender;
    UINT expected = 0;
    std::function<void()> remove;
    bool armed = false;
    bool removed = false;
    bool insideDispatch = false;
    int reportsAfter = 0;   // what the sender reported once the removal was done
};

// ---- the barrier: every message posted before it has been handled ----

class PostedBarrier {
public:
    PostedBarrier() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &PostedBarrier::Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZtLifetimeBarrier";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    }
    ~PostedBarrier() { DestroyWindow(window_); }

    // Posted messages of a thread are taken in the order they were posted.
    bool Pass() {
        LONG mark = ++posted_;
        PostMessageW(window_, WM_APP, 0, LPARAM(mark));
        return PumpUntil([mark] { return seen_ >= mark; }, 10000);
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_APP) {
            seen_ = LONG(lParam);
            return 0;
        }
        return DefWindowProcW(window, msg, wParam, lParam);
    }

    HWND window_ = nullptr;
    LONG posted_ = 0;
    static LONG seen_;
};

LONG PostedBarrier::seen_ = 0;

// ---- driving a case ----

class Lifetime;

// What a case's script sees: the control named "ctl", the input it can post to the dialog (or to
// a popup of it), and Arm, called right before the input that makes the control send the message.
struct Drive {
    Lifetime& test;
    CDlgBase* dialog;
    CControlBase* control;

    HWND Window() const { return dialog->GetSafeHwnd(); }
    CPoint Centre() const { return control->GetRect().CenterPoint(); }
    CPoint Outside() const { return CPoint(control->GetRect().right + 20, control->GetRect().bottom + 20); }
    void Post(HWND window, UINT msg, WPARAM wParam, CPoint point) const {
        PostMessageW(window, msg, wParam, MAKELPARAM(point.x, point.y));
    }
    void Move(CPoint p, HWND window = nullptr) const { MoveMouse(window ? window : Window(), p.x, p.y); }
    void Press(CPoint p, HWND window = nullptr) const { Post(window ? window : Window(), WM_LBUTTONDOWN, MK_LBUTTON, p); }
    void Release(CPoint p, HWND window = nullptr) const { Post(window ? window : Window(), WM_LBUTTONUP, 0, p); }
    void DoubleClick(CPoint p) const { Post(Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, p); }
    void RightPress(CPoint p) const { Post(Window(), WM_RBUTTONDOWN, MK_RBUTTON, p); }
    void RightRelease(CPoint p) const { Post(Window(), WM_RBUTTONUP, 0, p); }
    void RightDoubleClick(CPoint p) const { Post(Window(), WM_RBUTTONDBLCLK, MK_RBUTTON, p); }
    void LeftClick() const {
        Move(Centre());
        Press(Centre());
        Release(Centre());
    }
    void Key(UINT key) const {
        PostMessageW(Window(), WM_KEYDOWN, key, 1);
        PostMessageW(Window(), WM_KEYUP, key, 1 | 0xC0000000);
    }
    // The control and what it drew (hit areas written by painting) are up to date.
    void Paint() const { RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
    bool Settle() const;
    void Arm() const;
};

struct Case {
    const wchar_t* what;
    std::wstring xml;        // the control, named "ctl", placed inside the panel
    const wchar_t* sender;   // the name the message comes with
    UINT msg;
    std::function<void(const Drive&)> script;
};

// A point of a row control's first row: inside its check box or away from it.
template <class Rows>
CPoint RowPoint(Rows* rows, bool onCheck) {
    CRect rect = rows->GetRect();
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            CPoint point(x, y);
            if (rows->PtInRow(0, point) && bool(rows->PtInRowCheck(0, point)) == onCheck &&
                (onCheck || x > rect.left + 60)) {
                return point;
            }
        }
    }
    return CPoint(-1, -1);
}

template <class Rows>
Rows* As(const Drive& d) {
    return dynamic_cast<Rows*>(d.control);
}

std::vector<Case> Cases() {
    const std::wstring kAllFilters =
        L" duimsg=\"mousemove|mouseldown|mouselup|mouseldblclk|mouserdown|mouserup|mouserdblclk|keydown\"";
    const std::wstring kFilteredDiv = L"<div name=\"ctl\" pos=\"20,20,220,120\"" + kAllFilters + L"/>";
    const std::wstring kList =
        L"<listctrl name=\"ctl\" pos=\"20,20,320,200\" row-height=\"30\" img-check=\"image\\check6.png\">"
        L"<row id=\"a\" title=\"甲\" check=\"0\"/><row id=\"b\" title=\"乙\"/></listctrl>";
    const std::wstring kGrid =
        L"<gridctrl name=\"ctl\" pos=\"20,20,320,200\" row-height=\"30\" img-check=\"image\\check6.png\">"
        L"<column title=\"a\" width=\"150\"/><column title=\"b\"/>"
        L"<row check=\"0\"><item title=\"甲\"/><item title=\"乙\"/></row><row><item title=\"丙\"/></row></gridctrl>";
    const std::wstring kTree =
        L"<treectrl name=\"ctl\" pos=\"20,20,320,200\" row-height=\"30\" img-check=\"image\\check6.png\">"
        L"<column title=\"a\" width=\"200\"/><column title=\"b\"/>"
        L"<node id=\"a\" check=\"0\"><item title=\"甲\"/><item title=\"乙\"/></node><node id=\"b\"><item title=\"丙\"/></node>"
        L"</treectrl>";
    const std::wstring kTabs =
        L"<tabctrl name=\"ctl\" pos=\"20,20,340,220\" tab-height=\"30\" item-width=\"80\""
        L" img-tabbtn=\"image\\tabbtn.png\" tabbtnpos=\"60,4\">"
        L"<tab name=\"page.0\" title=\"一\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\"/>"
        L"<tab name=\"page.1\" title=\"二\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\"/></tabctrl>";
    const std::wstring kCombo =
        L"<combobox name=\"ctl\" pos=\"20,20,220,50\" image=\"image\\edit_frame.png\""
        L" small-image=\"image\\combo_button.png\" del-image=\"image\\row_delete.png\">"
        L"<item name=\"北京\" value=\"bj\"/><item name=\"上海\" value=\"sh\"/></combobox>";

    auto press = [](const Drive& d) { d.Move(d.Centre()); d.Settle(); d.Arm(); d.Press(d.Centre()); };
    auto click = [](const Drive& d) {
        d.Move(d.Centre());
        d.Press(d.Centre());
        d.Settle();
        d.Arm();
        d.Release(d.Centre());
    };
    auto textPoint = [](const Drive& d) {
        CRect r = d.control->GetRect();
        return CPoint(r.left + 14, r.top + r.Height() / 2);
    };
    auto clickText = [textPoint](const Drive& d) {
        d.Paint();
        d.Move(textPoint(d));
        d.Press(textPoint(d));
        d.Settle();
        d.Arm();
        d.Release(textPoint(d));
    };
    auto passive = [](const wchar_t* what, const std::wstring& element) {
        return Case{what, element, L"ctl", MSG_MOUSE_LDOWN, [](const Drive& d) {
                        d.Move(d.Centre());
                        d.Settle();
                        d.Arm();
                        d.Press(d.Centre());
                    }};
    };
    // The combo's list opened by its button, with the pointer over row 1.
    auto openList = [](const Drive& d) {
        CDuiComboBox* combo = As<CDuiComboBox>(d);
        CPoint button = combo->GetSmallImageRect().CenterPoint();
        d.Move(button);
        d.Press(button);
        d.Release(button);
        PumpUntil([&] { return combo->GetPopupList() != nullptr && IsWindowVisible(combo->GetPopupList()->GetSafeHwnd()); });
        CPopupList* list = combo->GetPopupList();
        CPoint row = list->GetItemRect(1).CenterPoint();
        row.y -= list->GetScrollOffset();
        d.Move(row, list->GetSafeHwnd());
        d.Settle();
        return list;
    };
    // The menu opened by the button's press, with the pointer over the entry.
    auto openMenu = [](const Drive& d, const wchar_t* entry, HWND& window) {
        d.Move(d.Centre());
        d.Press(d.Centre());
        d.Release(d.Centre());
        PumpUntil([&] { return d.control->GetOpenPopup() != nullptr; });
        CDlgPopup* menu = d.control->GetOpenPopup();
        window = menu->GetSafeHwnd();
        CPoint point = menu->FindControl(entry)->GetRect().CenterPoint();
        d.Move(point, window);
        d.Settle();
        return point;
    };
    // A press (left or right) on row 0 of a row control, away from its check box.
    auto rowPress = [](bool right) {
        return [right](const Drive& d) {
            d.Paint();
            CPoint point = RowPoint(dynamic_cast<CRowCtrlBase*>(d.control), false);
            d.Move(point);
            d.Settle();
            d.Arm();
            right ? d.RightPress(point) : d.Press(point);
        };
    };
    auto rowDoubleClick = [](const Drive& d) {
        d.Paint();
        CPoint point = RowPoint(dynamic_cast<CRowCtrlBase*>(d.control), false);
        d.Move(point);
        d.Press(point);
        d.Release(point);
        d.Settle();
        d.Arm();
        d.DoubleClick(point);
    };
    auto rowCheck = [](const Drive& d) {
        d.Paint();
        CPoint point = RowPoint(dynamic_cast<CRowCtrlBase*>(d.control), true);
        d.Move(point);
        d.Press(point);
        d.Settle();
        d.Arm();
        d.Release(point);
    };

    return {
        // The buttons, check box and radio button: their own press and click.
        {L"button press", L"<button name=\"ctl\" pos=\"20,20,120,50\" title=\"b\"/>", L"ctl", 1, press},
        {L"button click", L"<button name=\"ctl\" pos=\"20,20,120,50\" title=\"b\"/>", L"ctl", 2, click},
        {L"button Space", L"<button name=\"ctl\" pos=\"20,20,120,50\" title=\"b\"/>", L"ctl", 1,
         [](const Drive& d) { d.dialog->SetFocusControl(d.control); d.Arm(); d.Key(VK_SPACE); }},
        {L"image button press", L"<imgbtn name=\"ctl\" pos=\"20,20,120,50\"/>", L"ctl", 1, press},
        {L"image button click", L"<imgbtn name=\"ctl\" pos=\"20,20,120,50\"/>", L"ctl", 2, click},
        {L"text button press", L"<textbtn name=\"ctl\" pos=\"20,20,120,50\" title=\"text\"/>", L"ctl", 1, press},
        {L"text button click", L"<textbtn name=\"ctl\" pos=\"20,20,120,50\" title=\"text\"/>", L"ctl", 2, click},
        {L"link button click", L"<linkbtn name=\"ctl\" pos=\"20,20,220,50\" valign=\"middle\" title=\"WWWWWWWW\"/>",
         L"ctl", 2, clickText},
        {L"hide button click", L"<hidebtn name=\"ctl\" pos=\"20,20,220,50\" title=\"WWWWWWWW\"/>", L"ctl", 2,
         [](const Drive& d) {
             d.Paint();
             CPoint point(d.control->GetRect().left + 16, d.control->GetRect().top + 6);
             d.Move(point);
             d.Press(point);
             d.Settle();
             d.Arm();
             d.Release(point);
         }},
        {L"check box click", L"<chkbtn name=\"ctl\" pos=\"20,20,120,50\" title=\"c\"/>", L"ctl", 2, click},
        {L"radio button click", L"<radiobtn name=\"ctl\" pos=\"20,20,120,50\" title=\"r\" group=\"g\"/>", L"ctl",
         2, click},
        // The slider and the select box. (A scroll bar's message 5 goes to its parent's own use
        // and never reaches a handler.)
        {L"slider value", L"<slider name=\"ctl\" pos=\"20,20,220,44\" max-value=\"50\"/>", L"ctl", 5,
         [](const Drive& d) {
             CPoint point(d.control->GetRect().left + 150, d.Centre().y);
             d.Move(point);
             d.Settle();
             d.Arm();
             d.Press(point);
         }},
        {L"select box pick",
         L"<selectbox name=\"ctl\" pos=\"20,20,140,80\" col=\"3\" row=\"2\"><item color=\"255,0,0\"/>"
         L"<item color=\"0,255,0\"/><item color=\"0,0,255\"/></selectbox>",
         L"ctl", 1,
         [](const Drive& d) {
             CPoint point(d.control->GetRect().left + 60, d.control->GetRect().top + 15);
             d.Move(point);
             d.Settle();
             d.Arm();
             d.Press(point);
         }},
        // Menu entries, in the menu the control's action opened.
        {L"menu entry click", L"<button name=\"ctl\" pos=\"20,20,120,50\" action=\"menu:menu_life\"/>", L"item",
         2,
         [openMenu](const Drive& d) {
             HWND menu = nullptr;
             CPoint point = openMenu(d, L"item", menu);
             d.Press(point, menu);
             d.Settle();
             d.Arm();
             d.Release(point, menu);
         }},
        {L"menu check entry", L"<button name=\"ctl\" pos=\"20,20,120,50\" action=\"menu:menu_life\"/>",
         L"item.check", 4,
         [openMenu](const Drive& d) {
             HWND menu = nullptr;
             CPoint point = openMenu(d, L"item.check", menu);
             d.Arm();
             d.Press(point, menu);
         }},
        // The mouse and key messages the filters turn on, from a panel that tells double clicks apart.
        {L"mouse move", kFilteredDiv, L"ctl", 7, [](const Drive& d) { d.Arm(); d.Move(d.Centre()); }},
        {L"mouse leave", kFilteredDiv, L"ctl", 8,
         [](const Drive& d) { d.Move(d.Centre()); d.Settle(); d.Arm(); d.Move(d.Outside()); }},
        {L"left down", kFilteredDiv, L"ctl", 9, press},
        {L"left up", kFilteredDiv, L"ctl", 10, click},
        {L"left double click", kFilteredDiv, L"ctl", 3,
         [](const Drive& d) {
             d.Move(d.Centre());
             d.Press(d.Centre());
             d.Release(d.Centre());
             d.Settle();
             d.Arm();
             d.DoubleClick(d.Centre());
         }},
        // The right button reaches the control that a left click made the hot one.
        {L"right down", kFilteredDiv, L"ctl", 11,
         [](const Drive& d) { d.LeftClick(); d.Settle(); d.Arm(); d.RightPress(d.Centre()); }},
        {L"right up", kFilteredDiv, L"ctl", 12,
         [](const Drive& d) {
             d.LeftClick();
             d.RightPress(d.Centre());
             d.Settle();
             d.Arm();
             d.RightRelease(d.Centre());
         }},
        {L"right double click", kFilteredDiv, L"ctl", 15,
         [](const Drive& d) {
             d.LeftClick();
             d.RightPress(d.Centre());
             d.RightRelease(d.Centre());
             d.Settle();
             d.Arm();
             d.RightDoubleClick(d.Centre());
         }},
        {L"key down", kFilteredDiv, L"ctl", 13,
         [](const Drive& d) { d.Move(d.Centre()); d.Settle(); d.Arm(); d.Key('A'); }},
        {L"shortcut press", L"<img name=\"ctl\" pos=\"20,20,120,50\" shortcut=\"K\"/>", L"ctl", 1,
         [](const Drive& d) { d.Arm(); d.Key('K'); }},
        {L"shortcut click", L"<img name=\"ctl\" pos=\"20,20,120,50\" shortcut=\"K\"/>", L"ctl", 2,
         [](const Drive& d) { d.Arm(); d.Key('K'); }},
        // Controls with no message of their own report through the filters alike.
        passive(L"text", L"<text name=\"ctl\" pos=\"20,20,120,50\" title=\"t\" duimsg=\"mouseldown\"/>"),
        passive(L"picture", L"<img name=\"ctl\" pos=\"20,20,120,50\" duimsg=\"mouseldown\"/>"),
        passive(L"rectangle", L"<rect name=\"ctl\" pos=\"20,20,120,50\" color=\"0,0,255\" duimsg=\"mouseldown\"/>"),
        passive(L"progress bar", L"<progress name=\"ctl\" pos=\"20,20,120,50\" duimsg=\"mouseldown\"/>"),
        passive(L"animated image", L"<animateimg name=\"ctl\" pos=\"20,20,120,50\" duimsg=\"mouseldown\"/>"),
        passive(L"image string", L"<imgstr name=\"ctl\" pos=\"20,20,120,50\" duimsg=\"mouseldown\"/>"),
        {L"splitter", L"<layout name=\"ctl\" pos=\"20,20,220,120\" split-width=\"6\" duimsg=\"mouseldown\">"
                      L"<layout-div div-pos=\"50\"/><layout-div div-pos=\"50\"/></layout>",
         L"ctl", MSG_MOUSE_LDOWN,
         [](const Drive& d) {
             CPoint split = dynamic_cast<CDuiLayout*>(d.control)->GetSplitRect(0).CenterPoint();
             d.Move(split);
             d.Settle();
             d.Arm();
             d.Press(split);
         }},
        // Lists, grids and trees: a row pressed, double-clicked, its check box released, and the
        // grid's right button.
        {L"list row press", kList, L"ctl", 1, rowPress(false)},
        {L"list row double click", kList, L"ctl", 3, rowDoubleClick},
        {L"list check box", kList, L"ctl", 4, rowCheck},
        {L"grid row press", kGrid, L"ctl", 1, rowPress(false)},
        {L"grid row double click", kGrid, L"ctl", 3, rowDoubleClick},
        {L"grid check box", kGrid, L"ctl", 4, rowCheck},
        {L"grid right press", kGrid, L"ctl", 11, rowPress(true)},
        {L"grid right release", kGrid, L"ctl", 12,
         [](const Drive& d) {
             d.Paint();
             CPoint point = RowPoint(As<CDuiGridCtrl>(d), false);
             d.Move(point);
             d.RightPress(point);
             d.Settle();
             d.Arm();
             d.RightRelease(point);
         }},
        {L"tree row press", kTree, L"ctl", 1, rowPress(false)},
        {L"tree row double click", kTree, L"ctl", 3, rowDoubleClick},
        {L"tree check box", kTree, L"ctl", 4, rowCheck},
        // A button placed in a grid's and in a tree's cell: the row control forgets it.
        {L"grid cell button click",
         L"<gridctrl name=\"grid\" pos=\"20,20,320,200\" row-height=\"40\"><column title=\"a\" width=\"100\"/>"
         L"<column title=\"b\"/><row><item title=\"甲\"/><item><button name=\"ctl\" pos=\"4,4,64,-4\" title=\"b\"/>"
         L"</item></row></gridctrl>",
         L"ctl", 2, [click](const Drive& d) { d.Paint(); click(d); }},
        {L"tree cell button click",
         L"<treectrl name=\"tree\" pos=\"20,20,320,200\" row-height=\"40\"><column title=\"a\" width=\"100\"/>"
         L"<column title=\"b\"/><node id=\"a\"><item title=\"甲\"/><item><button name=\"ctl\" pos=\"4,4,64,-4\""
         L" title=\"b\"/></item></node></treectrl>",
         L"ctl", 2, [click](const Drive& d) { d.Paint(); click(d); }},
        // The tab control: a tab chosen, a tab's own button.
        {L"tab chosen", kTabs, L"ctl", 1,
         [](const Drive& d) {
             d.Paint();
             CPoint point(d.control->GetRect().left + 80 + 6, d.control->GetRect().top + 5);
             d.Move(point);
             d.Settle();
             d.Arm();
             d.Press(point);
         }},
        {L"tab button", kTabs, L"ctl", 6,
         [](const Drive& d) {
             d.Paint();
             TabItem* item = As<CDuiTabCtrl>(d)->GetItemInfo(0);
             CRect button = item->buttonRect;
             button.OffsetRect(d.control->GetRect().left, d.control->GetRect().top);
             CPoint point = button.CenterPoint();
             d.Move(point);
             d.Settle();
             d.Arm();
             d.Press(point);
         }},
        // Edit, rich edit and combo boxes: their parts pressed, the combo's list rows chosen and deleted.
        {L"edit box press", L"<edit name=\"ctl\" pos=\"20,20,220,50\" image=\"image\\edit_frame.png\"/>", L"ctl",
         6, press},
        {L"edit box release", L"<edit name=\"ctl\" pos=\"20,20,220,50\" image=\"image\\edit_frame.png\"/>", L"ctl",
         6,
         [](const Drive& d) {
             d.Move(d.Centre());
             d.Press(d.Centre());
             d.Settle();
             d.Arm();
             d.Release(d.Centre());
         }},
        {L"rich edit press", L"<richedit name=\"ctl\" pos=\"20,20,220,80\" multiline=\"1\"/>", L"ctl", 6, press},
        {L"combo button", kCombo, L"ctl", 6,
         [](const Drive& d) {
             CPoint button = As<CDuiComboBox>(d)->GetSmallImageRect().CenterPoint();
             d.Move(button);
             d.Settle();
             d.Arm();
             d.Press(button);
         }},
        {L"combo row chosen", kCombo, L"ctl", 16,
         [openList](const Drive& d) {
             CPopupList* list = openList(d);
             CPoint row = list->GetItemRect(1).CenterPoint();
             row.y -= list->GetScrollOffset();
             d.Arm();
             d.Press(row, list->GetSafeHwnd());
             d.Release(row, list->GetSafeHwnd());
         }},
        {L"combo row deleted", kCombo, L"ctl", 17,
         [openList](const Drive& d) {
             CPopupList* list = openList(d);
             CPoint bin = list->GetDeleteRect().CenterPoint();
             d.Move(bin, list->GetSafeHwnd());
             d.Settle();
             d.Arm();
             d.Press(bin, list->GetSafeHwnd());
             d.Release(bin, list->GetSafeHwnd());
         }},
    };
}

// ---- controls that have children, and the roads of removing them ----

struct Holder {
    const wchar_t* what;
    std::wstring xml;   // the control, named "ctl"
};

std::vector<Holder> Holders() {
    const std::wstring kLong = L"一二三四五六七八九十 一二三四五六七八九十 一二三四五六七八九十 一二三四五六七八九十"
                               L" 一二三四五六七八九十 一二三四五六七八九十 一二三四五六七八九十";
    return {
        {L"text with its bar", L"<text name=\"ctl\" pos=\"20,20,140,60\" title=\"" + kLong + L"\"/>"},
        {L"panel", L"<div name=\"ctl\" pos=\"20,20,220,120\"><button name=\"a\" pos=\"0,0,80,30\" title=\"a\"/>"
                   L"<text name=\"b\" pos=\"0,40,100,260\" title=\"b\"/></div>"},
        {L"list", L"<listctrl name=\"ctl\" pos=\"20,20,220,80\" row-height=\"30\"><row id=\"a\" title=\"甲\"/>"
                  L"<row id=\"b\" title=\"乙\"/><row id=\"c\" title=\"丙\"/></listctrl>"},
        {L"grid", L"<gridctrl name=\"ctl\" pos=\"20,20,220,80\" row-height=\"30\"><column title=\"a\" width=\"80\"/>"
                  L"<column title=\"b\"/><row><item title=\"甲\"/><item><rect name=\"cell\" pos=\"2,2,40,-2\""
                  L" color=\"255,0,0\"/></item></row><row><item title=\"乙\"/></row><row><item title=\"丙\"/></row>"
                  L"</gridctrl>"},
        {L"tree", L"<treectrl name=\"ctl\" pos=\"20,20,220,80\" row-height=\"30\"><column title=\"a\" width=\"80\"/>"
                  L"<column title=\"b\"/><node id=\"a\"><item title=\"甲\"/><item><rect name=\"cell\" pos=\"2,2,40,-2\""
                  L" color=\"255,0,0\"/></item></node><node id=\"b\"><item title=\"乙\"/></node>"
                  L"<node id=\"c\"><item title=\"丙\"/></node></treectrl>"},
        {L"tab control", L"<tabctrl name=\"ctl\" pos=\"20,20,260,200\" tab-height=\"30\" item-width=\"80\">"
                         L"<tab name=\"page.0\" title=\"一\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\">"
                         L"<button name=\"a\" pos=\"10,10,90,40\" title=\"a\"/></tab>"
                         L"<tab name=\"page.1\" title=\"二\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\"/></tabctrl>"},
        {L"layout", L"<layout name=\"ctl\" pos=\"20,20,260,200\" split-width=\"6\">"
                    L"<layout-div name=\"pane.0\" div-pos=\"50\"><button name=\"a\" pos=\"10,10,90,40\" title=\"a\"/>"
                    L"</layout-div><layout-div name=\"pane.1\" div-pos=\"50\"/></layout>"},
        {L"rich edit", L"<richedit name=\"ctl\" pos=\"20,20,220,80\" multiline=\"1\" vscroll=\"1\" title=\"" + kLong +
                       L"\"/>"},
        {L"scroll bar with its arrows", L"<scrollv name=\"ctl\" pos=\"20,20,36,200\" maxrange=\"100\"/>"},
    };
}

enum Road { ROAD_ALL, ROAD_EACH, ROAD_BY_NAME, ROAD_BY_CLASS };
const wchar_t* const kRoadNames[] = {L"RemoveAllControls", L"RemoveControl", L"RemoveControlByName",
                                     L"RemoveControlsByClass"};

// Removes the children of control through one road of the control base; FALSE when one that was
// there could not be removed.
bool RemoveChildren(CControlBase* control, Road road) {
    std::vector<CControlBase*> children = control->GetControls();
    switch (road) {
    case ROAD_ALL:
        control->RemoveAllControls();
        break;
    case ROAD_EACH:
        for (CControlBase* child : children) {
            if (!control->RemoveControl(child)) {
                return false;
            }
        }
        break;
    case ROAD_BY_NAME: {
        std::vector<std::pair<CString, UINT>> keys;
        for (CControlBase* child : children) {
            keys.emplace_back(child->GetName(), child->GetID());
        }
        for (const auto& key : keys) {
            control->RemoveControlByName(key.first, key.second);
        }
        break;
    }
    case ROAD_BY_CLASS: {
        std::vector<std::wstring> tags;
        for (CControlBase* child : children) {
            LPCWSTR tag = child->GetClassTag();
            tags.push_back(tag != nullptr ? tag : L"");
        }
        control->RemoveControlsByClass(L"scroll");
        for (const std::wstring& tag : tags) {
            control->RemoveControlsByClass(tag.c_str());
        }
        break;
    }
    }
    return true;
}

class Lifetime : public ::testing::Test {
protected:
    void SetUp() override {
        handler_ = new RemovingHandler;
        system_->AddHandler(handler_);
    }

    // The control inside a panel inside an outer panel, in a dialog shown without activation.
    CDlgBase* Open(const std::wstring& control) {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        std::wstring xml = L"<?xml version=\"1.0\"?><dlg><body><div name=\"outer\" pos=\"0,0,-0,-0\">"
                           L"<div name=\"panel\" pos=\"10,10,-10,-10\">" +
                           control + L"</div></div></body></dlg>";
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"dlg_lifetime", FALSE);
        if (dialog != nullptr) {
            dialog->SetWindowPos(nullptr, 40, 40, 480, 400, SWP_NOZORDER | SWP_NOACTIVATE);
            dialog->ShowWindow(SW_SHOWNOACTIVATE);
        }
        return dialog;
    }

    // What the handler removes, and a weak reference that tells whether it went.
    std::function<void()> Removal(CDlgBase* dialog, Target target, DuiObjectRef<CDuiObject>& gone) {
        CControlBase* control = dialog->FindControl(L"ctl");
        CControlBase* panel = dialog->FindControl(L"panel");
        switch (target) {
        case TARGET_CONTROL:
            gone.Set(control);
            return [control] { dynamic_cast<CControlBase*>(control->GetParent())->RemoveControl(control); };
        case TARGET_PANEL:
            gone.Set(panel);
            return [dialog, panel] { dialog->FindControl(L"outer")->RemoveControl(panel); };
        case TARGET_DIALOG:
            gone.Set(dialog);
            return [dialog] { DuiSystem::Instance()->RemoveDuiDialog(dialog); };
        }
        return [] {};
    }

    // Input over the place where the control stood, once it is gone: the dialog's hot and focus
    // control, its controls' hot children and the popups' must all have let go of it.
    void Aftermath(HWND window, CPoint point) {
        Drive none{*this, nullptr, nullptr};
        for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                         WM_RBUTTONDOWN, WM_RBUTTONUP}) {
            none.Post(window, msg, msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0, point);
        }
        PostMessageW(window, WM_KEYDOWN, VK_SPACE, 1);
        PostMessageW(window, WM_KEYDOWN, 'A', 1);
        none.Post(window, WM_MOUSEMOVE, 0, CPoint(2, 2));
        PostMessageW(window, WM_MOUSELEAVE, 0, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    void RunCase(const Case& test, Target target) {
        CDlgBase* dialog = Open(test.xml);
        ASSERT_NE(dialog, nullptr);
        HWND window = dialog->GetSafeHwnd();
        Drive drive{*this, dialog, dialog->FindControl(L"ctl")};
        ASSERT_NE(drive.control, nullptr) << "the skin made no control";
        ASSERT_TRUE(barrier_.Pass());
        DuiObjectRef<CDuiObject> gone;
        DuiObjectRef<CDlgBase> dialogRef(dialog);
        handler_->Expect(test.sender, test.msg, Removal(dialog, target, gone));
        CPoint where = drive.Centre();
        test.script(drive);
        ASSERT_TRUE(barrier_.Pass());
        ASSERT_TRUE(handler_->removed) << "message " << test.msg << " never came";
        EXPECT_TRUE(handler_->insideDispatch) << "the message came outside a dispatch";
        EXPECT_EQ(gone.Get(), nullptr) << "what the handler removed is deleted once the message was handled";
        EXPECT_EQ(handler_->reportsAfter, 0) << "a removed control reported again";
        if (dialogRef.Get() != nullptr) {
            Aftermath(window, where);
            ASSERT_TRUE(barrier_.Pass());
        }
        EXPECT_EQ(DamagedFreedBlocks(), 0u) << "a freed block was written to";
        EXPECT_FALSE(DispatchScope::IsActive()) << "a dispatch never returned (a fault swallowed on its way)";
        if (CDlgBase* left = dialogRef.Get()) {
            DuiSystem::Instance()->RemoveDuiDialog(left);
        }
        ASSERT_TRUE(barrier_.Pass());
        handler_->armed = false;
    }

    // The control's children removed through one road; then what a user and its parent do to a
    // control: paint, a new size (measuring again), the wheel, hovering and pressing.
    void RunRemoval(const Holder& holder, Road road) {
        CDlgBase* dialog = Open(holder.xml);
        ASSERT_NE(dialog, nullptr);
        HWND window = dialog->GetSafeHwnd();
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CControlBase* control = dialog->FindControl(L"ctl");
        ASSERT_NE(control, nullptr) << "the skin made no control";
        ASSERT_FALSE(control->GetControls().empty()) << "the control has children";
        CPoint centre = control->GetRect().CenterPoint();
        MoveMouse(window, centre.x, centre.y);
        ASSERT_TRUE(barrier_.Pass());

        EXPECT_TRUE(RemoveChildren(control, road));
        if (road == ROAD_ALL || road == ROAD_EACH) {
            for (CControlBase* child : control->GetControls()) {
                // Only a panel's bars come back: a panel always has both.
                EXPECT_TRUE(child->IsClass(L"scroll")) << "a child stayed: " << ToUtf8(std::wstring(child->GetName()));
            }
        }
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CRect rect = control->GetRect();
        control->SetRect(CRect(rect.left, rect.top, rect.right - 10, rect.bottom - 10));
        control->UpdatePosition();
        if (CControlBaseFont* font = dynamic_cast<CControlBaseFont*>(control)) {
            font->SetControlTitle(font->GetTitle() + L" 再");
        }
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        centre = control->GetRect().CenterPoint();
        CPoint screen = centre;
        ClientToScreen(window, &screen);
        for (int notch = 0; notch < 3; ++notch) {
            PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, notch == 2 ? WHEEL_DELTA : -WHEEL_DELTA),
                         MAKELPARAM(screen.x, screen.y));
        }
        Aftermath(window, centre);
        Aftermath(window, CPoint(control->GetRect().right - 4, control->GetRect().top + 4));
        ASSERT_TRUE(barrier_.Pass());
        EXPECT_EQ(DamagedFreedBlocks(), 0u) << "a freed block was written to";
        EXPECT_FALSE(DispatchScope::IsActive()) << "a dispatch never returned (a fault swallowed on its way)";
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
        ASSERT_TRUE(barrier_.Pass());
    }

    CompoundSystem system_;
    RemovingHandler* handler_ = nullptr;   // the system object deletes it
    PostedBarrier barrier_;

    friend struct Drive;
};

bool Drive::Settle() const {
    return test.barrier_.Pass();
}

void Drive::Arm() const {
    test.handler_->armed = true;
}

TEST_F(Lifetime, TheHeapPoisonsWhatIsFreed) {
    EXPECT_TRUE(HeapIsPoisoned());
    EXPECT_EQ(DamagedFreedBlocks(), 0u);
}

TEST_F(Lifetime, AHandlerRemovesTheReportingControlItsPanelOrItsDialogForEveryKindAndMessage) {
    for (const Case& test : Cases()) {
        for (Target target : {TARGET_CONTROL, TARGET_PANEL, TARGET_DIALOG}) {
            std::string name = ToUtf8(std::wstring(test.what) + L", removing " + kTargetNames[target]);
            SCOPED_TRACE(name);
            printf("case: %s\n", name.c_str());   // names the case a crash ends in
            fflush(stdout);
            RunCase(test, target);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// A popup's focus may be a control deep inside it (its Tab search gives such a one). A handler
// removes that control, or its panel, on the control's click; the popup's next press, which takes
// the focus away from the focus control, must not reach the removed one.
TEST_F(Lifetime, AControlRemovedInsideAPopupIsNoLongerItsFocusOrHotControl) {
    CDlgBase* dialog = Open(L"<rect name=\"ground\" pos=\"0,0,-0,-0\" color=\"255,255,255\" response=\"0\"/>");
    ASSERT_NE(dialog, nullptr);
    for (Target target : {TARGET_CONTROL, TARGET_PANEL}) {
        SCOPED_TRACE(ToUtf8(std::wstring(L"removing ") + kTargetNames[target]));
        // Panels make their children for a window: the description is loaded once it exists.
        CDlgPopup* popup = new CDlgPopup;
        ASSERT_TRUE(popup->Create(dialog->GetSafeHwnd(), CRect(100, 100, 300, 220), 0));
        popup->LoadXmlContent(
            L"<popup width=\"200\" height=\"120\" autoclose=\"0\"><div name=\"outer\" pos=\"0,0,-0,-0\">"
            L"<div name=\"panel\" pos=\"0,0,-0,60\"><button name=\"ctl\" pos=\"10,10,90,40\" title=\"b\"/></div>"
            L"<button name=\"other\" pos=\"10,70,90,100\" title=\"o\"/></div></popup>");
        popup->ShowWindow(SW_SHOWNOACTIVATE);
        DuiObjectRef<CDlgPopup> popupRef(popup);
        HWND window = popup->GetSafeHwnd();
        CControlBase* control = popup->FindControl(L"ctl");
        CControlBase* panel = popup->FindControl(L"panel");
        CControlBase* outer = popup->FindControl(L"outer");
        ASSERT_TRUE(control != nullptr && panel != nullptr && outer != nullptr);
        DuiObjectRef<CDuiObject> gone(target == TARGET_CONTROL ? static_cast<CDuiObject*>(control) : panel);
        handler_->Expect(L"ctl", MSG_BUTTON_UP, [=] {
            target == TARGET_CONTROL ? panel->RemoveControl(control) : outer->RemoveControl(panel);
        });
        CPoint point = control->GetRect().CenterPoint();
        MoveMouse(window, point.x, point.y);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ASSERT_TRUE(barrier_.Pass());
        popup->SetFocusControl(control);   // the press gave it to the top control that holds it
        handler_->armed = true;
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        ASSERT_TRUE(barrier_.Pass());
        ASSERT_TRUE(handler_->removed);
        EXPECT_EQ(gone.Get(), nullptr);
        EXPECT_EQ(popup->GetFocusControl(), nullptr) << "the popup's focus let go of the removed control";
        CPoint other = popup->FindControl(L"other")->GetRect().CenterPoint();
        Aftermath(window, point);
        Aftermath(window, other);
        ASSERT_TRUE(barrier_.Pass());
        EXPECT_EQ(DamagedFreedBlocks(), 0u);
        popup->CloseWindow();
        ASSERT_TRUE(PumpUntil([&] { return popupRef.Get() == nullptr; }));
    }
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
}

// A handler attached to a popup outlives it: once the popup closed and deleted itself, the
// handler's look-ups find nothing of it instead of reading it.
TEST_F(Lifetime, AHandlerOfAPopupThatDeletedItselfFindsNothingOfIt) {
    CDlgBase* dialog = Open(L"<rect name=\"ground\" pos=\"0,0,-0,-0\" color=\"255,255,255\" response=\"0\"/>");
    ASSERT_NE(dialog, nullptr);
    CDuiHandler handler;
    CDlgPopup* popup = new CDlgPopup;
    popup->SetDuiHandler(&handler);
    popup->LoadXmlContent(L"<popup width=\"200\" height=\"80\"><text name=\"label\" pos=\"10,10,190,40\"/></popup>");
    ASSERT_TRUE(popup->Create(dialog->GetSafeHwnd(), CRect(100, 100, 300, 180), 0));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    DuiObjectRef<CDlgPopup> popupRef(popup);
    EXPECT_EQ(handler.GetDuiObject(), static_cast<CDuiObject*>(popup));
    EXPECT_NE(handler.GetControl(L"label"), nullptr);
    popup->CloseWindow();
    ASSERT_TRUE(PumpUntil([&] { return popupRef.Get() == nullptr; }));
    EXPECT_EQ(handler.GetDuiObject(), nullptr);
    EXPECT_EQ(handler.GetControl(L"label"), nullptr);
    handler.SetTitle(L"label", L"gone");
    EXPECT_EQ(std::wstring(handler.GetTitle(L"label")), L"");
    EXPECT_EQ(DamagedFreedBlocks(), 0u);
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
}

// Removing a child through the control base (as a handler holding a CControlBase does) reaches
// what the grid, the tree, the tab control and the splitter keep of it: paints and input
// afterwards touch nothing of it.
TEST_F(Lifetime, RemovalThroughTheControlBaseReachesCellsPagesAndPanes) {
    CDlgBase* dialog = Open(
        L"<gridctrl name=\"grid\" pos=\"0,0,200,100\" row-height=\"40\"><column title=\"a\" width=\"80\"/>"
        L"<column title=\"b\"/><row><item title=\"甲\"/><item><rect name=\"cell.grid\" pos=\"2,2,40,-2\""
        L" color=\"255,0,0\"/></item></row></gridctrl>"
        L"<treectrl name=\"tree\" pos=\"210,0,410,100\" row-height=\"40\"><column title=\"a\" width=\"80\"/>"
        L"<column title=\"b\"/><node id=\"a\"><item title=\"甲\"/><item><rect name=\"cell.tree\""
        L" pos=\"2,2,40,-2\" color=\"255,0,0\"/></item></node></treectrl>"
        L"<tabctrl name=\"tabs\" pos=\"0,110,200,300\" tab-height=\"30\" item-width=\"80\">"
        L"<tab name=\"page.0\" title=\"一\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\"/>"
        L"<tab name=\"page.1\" title=\"二\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\"/></tabctrl>"
        L"<layout name=\"split\" pos=\"210,110,410,300\" split-width=\"6\">"
        L"<layout-div name=\"pane.0\" div-pos=\"50\"/><layout-div name=\"pane.1\" div-pos=\"50\"/></layout>");
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    auto* grid = dynamic_cast<CDuiGridCtrl*>(dialog->FindControl(L"grid"));
    auto* tree = dynamic_cast<CDuiTreeCtrl*>(dialog->FindControl(L"tree"));
    auto* tabs = dynamic_cast<CDuiTabCtrl*>(dialog->FindControl(L"tabs"));
    auto* split = dynamic_cast<CDuiLayout*>(dialog->FindControl(L"split"));
    ASSERT_TRUE(grid != nullptr && tree != nullptr && tabs != nullptr && split != nullptr);
    CControlBase* gridCell = dialog->FindControl(L"cell.grid");
    CControlBase* treeCell = dialog->FindControl(L"cell.tree");
    ASSERT_TRUE(gridCell != nullptr && treeCell != nullptr);
    EXPECT_TRUE(gridCell->GetVisible()) << "placed and shown by the paint";

    EXPECT_TRUE(static_cast<CControlBase*>(grid)->RemoveControl(gridCell));
    EXPECT_TRUE(grid->GetCell(0, 1)->controls.empty()) << "the grid's cell forgot it";
    EXPECT_TRUE(static_cast<CControlBase*>(tree)->RemoveControl(treeCell));
    EXPECT_TRUE(tree->GetSubItemInfo(tree->GetRowHandle(0), 1)->controls.empty()) << "the tree's cell forgot it";
    EXPECT_TRUE(tabs->RemoveControl(tabs->GetItemInfo(1)->page));
    EXPECT_EQ(tabs->GetItemInfo(1)->page, nullptr) << "the tab forgot its page";
    EXPECT_TRUE(split->RemoveControl(split->GetPane(0)));
    EXPECT_EQ(split->GetPane(0), nullptr) << "the pane forgot its panel";

    tabs->SetSelectItem(1);
    split->SetRect(CRect(210, 110, 400, 300));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Aftermath(window, CPoint(60, 20));
    Aftermath(window, CPoint(270, 20));
    Aftermath(window, CPoint(100, 200));
    Aftermath(window, CPoint(300, 150));
    ASSERT_TRUE(barrier_.Pass());
    grid->RemoveAllRows();
    tree->ClearNodes();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(DamagedFreedBlocks(), 0u);
    DuiSystem::Instance()->RemoveDuiDialog(dialog);

    // Every control that has children, its children removed through each removal call of the
    // control base; then it is painted, measured at another size, wheeled, hovered and pressed.
    for (const Holder& holder : Holders()) {
        for (Road road : {ROAD_ALL, ROAD_EACH, ROAD_BY_NAME, ROAD_BY_CLASS}) {
            SCOPED_TRACE(ToUtf8(std::wstring(holder.what) + L", " + kRoadNames[road]));
            RunRemoval(holder, road);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

}  // namespace
