// The rotating image ("myimg"): a picture whose first frame can be drawn turned by an angle, for
// the memory ball's ring. Unturned, or in a show mode other than "normal", it draws as a picture.
#pragma once

#include "control/DuiPicture.h"

class CMyImage : public CDuiPicture {
public:
    CMyImage(HWND owner, CDuiObject* parent);

    // Degrees, clockwise on the screen; the control is drawn again.
    void SetAngle(int angle);
    int GetAngle() const { return angle_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"myimg"; }
    LPCWSTR GetBaseClassTag() override { return L"img"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;

protected:
    static const AttributeTable& Attributes();

private:
    // The first frame turned about (frame width / 2, frame height / 2) of the control, placed by
    // the alignment.
    void DrawTurned(Gdiplus::Graphics& graphics);

    int angle_ = 0;
};
