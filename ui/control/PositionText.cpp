// Parsing and evaluating position texts.
#include "control/PositionText.h"

#include <cwchar>

namespace {

// A number as wcstod reads it. Plain digits (the usual item) are read here: the C runtime's
// wcstod costs microseconds an item, more than the rest of a control's position.
double ReadNumber(LPCWSTR text) {
    // Nine digits at most keeps the value inside an int (999999999 fits); a tenth digit makes the
    // text not plain and sends it to wcstod.
    const int kMaxDigits = 9;  // exact in an int and a double
    int value = 0;
    int digits = 0;
    for (; digits < kMaxDigits && text[digits] >= L'0' && text[digits] <= L'9'; ++digits) {
        value = value * 10 + (text[digits] - L'0');
    }
    WCHAR next = text[digits];
    // Plain means at least one digit, none beyond the ninth, and no '.', exponent or hex mark
    // next. next == 0 is tested first because wcschr also finds the terminating zero. "50," gives
    // 50 here; "1.5", "0x1A" and "" go to wcstod, which reads "" as 0.
    bool plain = digits > 0 && !(next >= L'0' && next <= L'9') && (next == 0 || wcschr(L".eExX", next) == nullptr);
    if (!plain) {
        return wcstod(text, nullptr);
    }
    return value;
}

}  // namespace

LPCWSTR ParsePositionItem(LPCWSTR text, DuiPositionItem& item) {
    while (*text == L' ') {
        ++text;
    }
    // Each item starts from the defaults. A '-' is only taken after '|' or '%': in "-|5" the
    // number is read from "|5", which gives 0.
    item = DuiPositionItem();
    if (*text == L'|') {
        item.nType = POSITION_CENTER;
        ++text;
    } else if (*text == L'%') {
        item.nType = POSITION_PERCENT;
        ++text;
    }
    if (*text == L'-') {
        item.bFromEnd = 1;
        ++text;
    }
    item.fValue = float(ReadNumber(text));
    // Anything between the number and the next comma is ignored.
    LPCWSTR comma = wcschr(text, L',');
    return comma != nullptr ? comma + 1 : nullptr;
}

int ParsePositionText(const CString& text, DuiPositionItem (&items)[MAX_POSITION_ITEMS]) {
    int count = 0;
    for (LPCWSTR next = text; next != nullptr && count < MAX_POSITION_ITEMS;) {
        // Only a wholly empty text gives no items. "10," gives two items, the second read from ""
        // as 0. Items past the fourth are ignored.
        if (*next == 0 && count == 0) {
            break;
        }
        next = ParsePositionItem(next, items[count++]);
    }
    return count;
}

int EvaluatePositionItem(const DuiPositionItem& item, int start, int end) {
    int offset = int(item.fValue);   // truncated toward zero
    switch (item.nType) {
    case POSITION_EDGE:
        return item.bFromEnd ? end - offset : start + offset;
    case POSITION_CENTER:
        // Example: for the span 0..100, "|10" gives 60 and "|-10" gives 40.
        return (item.bFromEnd ? start - offset : start + offset) + (end - start) / 2;
    case POSITION_PERCENT: {
        // Only the end edge limits the result: for the span 100..300, "%50" gives 200, and "%150"
        // gives 400, which is limited to 300.
        int value = start + int(item.fValue * float(end - start) / 100.0f);
        return value > end ? end : value;
    }
    default:
        return 0;
    }
}

BOOL EvaluatePositionText(const DuiPositionItem (&items)[MAX_POSITION_ITEMS], int count,
                          const CRect& reference, int width, int height, CRect& rect) {
    if (count == 2) {
        int left = EvaluatePositionItem(items[0], reference.left, reference.right);
        int top = EvaluatePositionItem(items[1], reference.top, reference.bottom);
        rect.SetRect(left, top, left + width, top + height);
        return TRUE;
    }
    if (count == 4) {
        rect.SetRect(EvaluatePositionItem(items[0], reference.left, reference.right),
                     EvaluatePositionItem(items[1], reference.top, reference.bottom),
                     EvaluatePositionItem(items[2], reference.left, reference.right),
                     EvaluatePositionItem(items[3], reference.top, reference.bottom));
        return TRUE;
    }
    return FALSE;
}
