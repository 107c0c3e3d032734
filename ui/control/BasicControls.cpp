// The toolkit's own control factories: one record per element name, asked in table order. An
// element whose class the toolkit does not have builds nothing (its make function is null). And
// the factory lookup of the system object, which needs the controls.
#include "control/BasicControls.h"

#include "core/ControlCount.h"
#include "core/ControlFactory.h"

#include "control/Area.h"
#include "control/CheckButton.h"
#include "control/ControlBase.h"
#include "control/DuiAnimateImage.h"
#include "control/DuiPicture.h"
#include "control/DuiProgress.h"
#include "control/DuiText.h"
#include "control/ImageString.h"
#include "control/DuiButton.h"
#include "control/DuiScroll.h"
#include "control/FourLookButton.h"
#include "core/DuiSystem.h"
#include "control/DuiLayout.h"
#include "control/DuiNativeWnd.h"
#include "control/DuiPanel.h"
#include "control/DuiSlider.h"
#include "control/SelectBox.h"
#include "control/MenuItem.h"

#include <new>
#include <utility>

namespace {

struct BuiltinControl {
    LPCWSTR tag;
    MakeControl make;
};

// Factory constructors (owner window, parent); a failed allocation gives null.
template <class T>
CControlBase* Make(HWND owner, CControlBase* parent) {
    return new (std::nothrow) T(owner, parent);
}

// Not const: a layer above fills in the makers of its classes when it starts.
BuiltinControl kBuiltins[BUILTIN_CONTROL_COUNT] = {
    {L"div", Make<CDuiPanel>},               {L"layout", Make<CDuiLayout>},
    {L"nativewnd", Make<CDuiNativeWnd>},     {L"button", Make<CDuiButton>},
    {L"imgbtn", Make<CImageButton>},         {L"chkbtn", Make<CCheckButton>},
    {L"radiobtn", Make<CDuiRadioButton>},    {L"hidebtn", Make<CHideButton>},
    {L"linkbtn", Make<CLinkButton>},         {L"textbtn", Make<CTextButton>},
    {L"listctrl", nullptr},                  {L"gridctrl", nullptr},
    {L"treectrl", nullptr},                  {L"area", Make<CArea>},
    {L"frame", Make<CDuiFrame>},             {L"imgstr", Make<CImageString>},
    {L"rect", Make<CRectangle>},             {L"animateimg", Make<CDuiAnimateImage>},
    {L"scrollv", Make<CDuiScrollVertical>},  {L"scrollh", Make<CDuiScrollHorizontal>},
    {L"selectbox", Make<CSelectBox>},        {L"img", Make<CDuiPicture>},
    {L"progress", Make<CDuiProgress>},       {L"slider", Make<CDuiSlider>},
    {L"tabctrl", nullptr},                   {L"text", Make<CDuiText>},
    {L"menuitem", Make<CMenuItem>},          {L"edit", nullptr},
    {L"richedit", nullptr},                  {L"combobox", nullptr},
    {L"activex", nullptr},                   {L"webbrowser", nullptr},
    {L"flash", nullptr},                     {L"mediaplayer", nullptr},
};

template <size_t N>
LPCWSTR BuiltinTag() {
    return kBuiltins[N].tag;
}

// The whole element name must match exactly.
template <size_t N>
CControlBase* CreateBuiltin(LPCWSTR tag, HWND owner, CControlBase* parent) {
    const BuiltinControl& builtin = kBuiltins[N];
    if (builtin.make == nullptr || tag == nullptr || !SameTagName(tag, builtin.tag)) {
        return nullptr;
    }
    return builtin.make(owner, parent);
}

template <size_t... N>
BOOL RegisterAll(DuiSystem& system, std::index_sequence<N...>) {
    ControlFactoryInfo* records[] = {
        new (std::nothrow) ControlFactoryInfo{&BuiltinTag<N>, &CreateBuiltin<N>, nullptr}...};
    BOOL all = TRUE;
    for (ControlFactoryInfo* record : records) {
        if (record == nullptr) {
            all = FALSE;
            continue;
        }
        system.RegisterControlFactory(record);
    }
    return all;
}

}  // namespace

LPCWSTR GetBuiltinControlTag(int index) {
    return (index >= 0 && index < BUILTIN_CONTROL_COUNT) ? kBuiltins[index].tag : nullptr;
}

BOOL SetBuiltinControlMaker(LPCWSTR tag, MakeControl make) {
    for (BuiltinControl& builtin : kBuiltins) {
        if (tag != nullptr && lstrcmpW(tag, builtin.tag) == 0) {
            builtin.make = make;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL RegisterBasicControls(DuiSystem& system) {
    if (!RegisterAll(system, std::make_index_sequence<BUILTIN_CONTROL_COUNT>())) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Register built-in controls failed, out of memory");
        return FALSE;
    }
    return TRUE;
}

namespace {

// Every system object starts with the built-in factories registered.
const bool g_started = (DuiSystem::AddLayerStart([](DuiSystem& system) { RegisterBasicControls(system); }),
                        true);

}  // namespace

namespace {

bool IsPlainCharacter(WCHAR ch) {
    return ch > L' ' && ch <= L'~';
}

// A factory builds only the element it names. A plain tag and a name that start with two different
// printable ASCII characters never compare equal, whatever follows (the locale comparison ignores
// no such character, and SameTagName compares plain names by their characters): that factory is
// not asked.
bool CannotBuild(const ControlFactoryInfo& factory, LPCWSTR tag, bool plainTag) {
    if (!plainTag || factory.GetTag == nullptr) {
        return false;
    }
    LPCWSTR built = factory.GetTag();
    return built != nullptr && built[0] != tag[0] && IsPlainCharacter(built[0]) && IsPlainCharacter(tag[0]);
}

}  // namespace

// A factory gets its parent as a control; a dialog or popup parent is set on the new control.
CControlBase* DuiSystem::CreateControl(LPCWSTR tag, HWND owner, CDuiObject* parent) {
    return CreateControl(tag, owner, parent, dynamic_cast<CControlBase*>(parent));
}

// A null tag is the empty name.
CControlBase* DuiSystem::CreateControl(LPCWSTR tag, HWND owner, CDuiObject* parent, CControlBase* parentControl) {
    DuiSystem* system = Instance();
    if (system == nullptr) {
        return nullptr;
    }
    if (tag == nullptr) {
        tag = L"";
    }
    if (!ControlCount::MayMake(tag)) {
        return nullptr;
    }
    const bool plainTag = IsPlainTagName(tag) != FALSE;
    for (int i = 0; i < system->GetControlFactoryCount(); ++i) {
        ControlFactoryInfo* factory = system->GetControlFactoryAt(i);
        if (factory == nullptr || factory->Create == nullptr || CannotBuild(*factory, tag, plainTag)) {
            continue;
        }
        if (CControlBase* control = factory->Create(tag, owner, parentControl)) {
            if (parentControl == nullptr) {
                control->SetParent(parent);
            }
            return control;
        }
    }
    return nullptr;
}
