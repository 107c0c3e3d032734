// The toolkit's own control factories: one record per element name, asked in table order. An
// element whose class the toolkit does not have builds nothing (its make function is null).
#include "ControlFactory.h"

#include "Area.h"
#include "CheckButton.h"
#include "ControlBase.h"
#include "DuiAnimateImage.h"
#include "DuiPicture.h"
#include "DuiProgress.h"
#include "DuiText.h"
#include "ImageString.h"
#include "DuiButton.h"
#include "DuiLayout.h"
#include "DuiNativeWnd.h"
#include "DuiPanel.h"
#include "DuiScroll.h"
#include "FourLookButton.h"
#include "MenuItem.h"
#include "DuiSystem.h"

#include <new>
#include <utility>

namespace {

// Signature of every row's make function: it receives the owner window and parent that the new
// control is built with.
typedef CControlBase* (*MakeControl)(HWND owner, CControlBase* parent);

// One table row: an element name and how to build it. A null make keeps the name in the table
// while building nothing for it.
struct BuiltinControl {
    LPCWSTR tag;
    MakeControl make;
};

// Factory constructors (owner window, parent); a failed allocation gives null.
template <class T>
CControlBase* Make(HWND owner, CControlBase* parent) {
    return new (std::nothrow) T(owner, parent);
}

// Records are registered in row order. The array is sized by BUILTIN_CONTROL_COUNT, so a row
// beyond that count does not compile. If there are fewer rows than the count, the trailing entries
// have a null tag and a null make.
const BuiltinControl kBuiltins[BUILTIN_CONTROL_COUNT] = {
    {L"div", Make<CDuiPanel>},               {L"layout", Make<CDuiLayout>},
    {L"nativewnd", Make<CDuiNativeWnd>},    {L"button", Make<CDuiButton>},
    {L"imgbtn", Make<CImageButton>},         {L"chkbtn", Make<CCheckButton>},
    {L"radiobtn", Make<CDuiRadioButton>},    {L"hidebtn", Make<CHideButton>},
    {L"linkbtn", Make<CLinkButton>},         {L"textbtn", Make<CTextButton>},
    {L"listctrl", nullptr},                  {L"gridctrl", nullptr},
    {L"treectrl", nullptr},                  {L"area", Make<CArea>},
    {L"frame", Make<CDuiFrame>},             {L"imgstr", Make<CImageString>},
    {L"rect", Make<CRectangle>},             {L"animateimg", Make<CDuiAnimateImage>},
    {L"scrollv", Make<CDuiScrollVertical>},  {L"scrollh", Make<CDuiScrollHorizontal>},
    {L"selectbox", nullptr},                 {L"img", Make<CDuiPicture>},
    {L"progress", Make<CDuiProgress>},       {L"slider", nullptr},
    {L"tabctrl", nullptr},                   {L"text", Make<CDuiText>},
    {L"menuitem", Make<CMenuItem>},          {L"edit", nullptr},
    {L"richedit", nullptr},                  {L"combobox", nullptr},
    {L"activex", nullptr},                   {L"webbrowser", nullptr},
    {L"flash", nullptr},                     {L"mediaplayer", nullptr},
};

// ControlFactoryInfo holds plain function pointers with no context argument, so each row gets its
// own instantiation that reads the table at the compile-time index N.
template <size_t N>
LPCWSTR BuiltinTag() {
    return kBuiltins[N].tag;
}

// The whole element name must match exactly.
template <size_t N>
CControlBase* CreateBuiltin(LPCWSTR tag, HWND owner, CControlBase* parent) {
    const BuiltinControl& builtin = kBuiltins[N];
    // Returns null for a null tag, a row without make, or a different name, so the system can ask
    // each record in turn. lstrcmpW is case-sensitive, so "Button" does not match "button".
    if (builtin.make == nullptr || tag == nullptr || lstrcmpW(tag, builtin.tag) != 0) {
        return nullptr;
    }
    // Null when the allocation fails, because Make uses nothrow new.
    return builtin.make(owner, parent);
}

template <size_t... N>
BOOL RegisterAll(DuiSystem& system, std::index_sequence<N...>) {
    // The pack expansion allocates one record per index from 0 to the count minus one, before any
    // is registered. A failed allocation leaves a null slot.
    ControlFactoryInfo* records[] = {
        new (std::nothrow) ControlFactoryInfo{&BuiltinTag<N>, &CreateBuiltin<N>, nullptr}...};
    BOOL all = TRUE;
    // Null slots are skipped, and every record that was allocated is still registered and handed
    // to the system, which owns it from then on.
    for (ControlFactoryInfo* record : records) {
        if (record == nullptr) {
            all = FALSE;
            continue;
        }
        system.RegisterControlFactory(record);
    }
    // FALSE when at least one record could not be allocated, even though the others are now
    // registered.
    return all;
}

}  // namespace

LPCWSTR GetBuiltinControlTag(int index) {
    // An index below 0 or at or above the count gives null instead of reading outside the table,
    // so -1 returns null.
    return (index >= 0 && index < BUILTIN_CONTROL_COUNT) ? kBuiltins[index].tag : nullptr;
}

BOOL RegisterBuiltinControlFactories(DuiSystem& system) {
    // Any failed allocation is reported as a whole-registration failure, but the records that were
    // registered stay registered.
    if (!RegisterAll(system, std::make_index_sequence<BUILTIN_CONTROL_COUNT>())) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Register built-in controls failed, out of memory");
        return FALSE;
    }
    return TRUE;
}
