// What the compound control tests share: the system object over their skin with the compound
// layer attached, a recording handler, and a dialog of controls under Wine driven by posted
// window messages and read back through the window's own pixels.
#pragma once

#include "RecordingHandler.h"
#include "SystemScope.h"
#include "TestKit.h"
#include "window/DlgBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zt::test {

// The system object over the compound tests' skin, built after the compound layer is attached.
class CompoundSystem : public SystemScope {
public:
    CompoundSystem();
};

// The recording handler for lists and grids: their messages 11 and 12 carry a cell index in
// lParam, not the address of a point as the mouse filter messages do, so the messages of
// controls named "list.*" or "grid.*" are kept as they came.
class RowsRecordingHandler : public RecordingHandler {
public:
    // CDuiHandler:
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};

// Pixels of a strong pure colour in an area (each channel above 200 where the colour's is 0xFF,
// below 90 where it is 0), as a text drawn in that colour leaves them.
int StrongPixels(const Pixels& pixels, const CRect& area, uint32_t colour);

class CompoundDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    // A dialog of that body at (40, 40), 480 × 400, shown without activation and painted.
    CDlgBase* Open(const std::wstring& body);
    template <class T>
    T* Find(const wchar_t* name) {
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }
    HWND Window() const { return dialog_->GetSafeHwnd(); }

    // Input as the system posts it, at client points.
    void Post(UINT msg, WPARAM wParam, int x, int y);
    void MoveTo(int x, int y) { MoveMouse(Window(), x, y); }
    void Press(int x, int y) { Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y); }
    void Release(int x, int y) { Post(WM_LBUTTONUP, 0, x, y); }
    void Click(int x, int y);
    void Wheel(int x, int y, int notches);   // notches down (towards the end)
    // Lets the dialog handle what was posted and paint.
    void Settle();
    // The window's pixels as the screen shows them once it has painted, 0x00RRGGBB.
    Pixels Capture();

    CompoundSystem system_;
    RowsRecordingHandler* handler_ = nullptr;   // the system object deletes it
    CDlgBase* dialog_ = nullptr;
};

}  // namespace zt::test
