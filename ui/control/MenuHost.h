// What a menu entry needs of the menu that holds it: the entries of an included menu XML, the
// entry under a point, the activation given back, the sub-menu opened beside an entry, and the
// pictures the menu lends its entries' looks.
// Declared here so that entries live with the other controls; the window layer's menu implements
// it. Window thread only.
#pragma once

#include "platform/Platform.h"

class CDlgPopup;
class CDuiObject;
class CMenuItem;

namespace Gdiplus {
class Image;
}

class CMenuHost {
public:
    virtual ~CMenuHost() = default;

    // The first menu met going up from object (itself included) through parent controls and the
    // objects that popups and dialogs belong to; null when there is none.
    static CMenuHost* Above(CDuiObject* object);

    // Appends the entries of another menu XML; the entry being loaded stands for them.
    virtual void IncludeMenuXml(const CString& xmlName) = 0;
    // The first entry whose rectangle holds the point (client coordinates), or null.
    virtual CMenuItem* GetItemAt(CPoint point) = 0;
    // Auto-close on again, and the menu made the foreground window: the sub-menu of one of its
    // entries is going and the menu closes again when it loses the activation.
    virtual void TakeBackActivation() = 0;
    // Opens the sub-menu of one of its entries beside it, as the entry's open popup (cleared when
    // the sub-menu goes). Nothing stays open when the sub-menu cannot be loaded.
    virtual void OpenSubMenu(CMenuItem& entry) = 0;
    // The picture stretched behind a hovered entry, and the two-frame arrow (normal, hover) of an
    // entry that owns a sub-menu; null when the menu has none. The menu owns them and replaces them
    // when its attributes change: an entry asks each time it renders its looks and keeps neither.
    virtual Gdiplus::Image* GetRowHoverImage() = 0;
    virtual Gdiplus::Image* GetPopupArrowImage() = 0;
};
