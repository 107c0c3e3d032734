// Factory records for the tests' own control types: NewFactory<T, Tag>() builds T for the element
// name Tag() gives.
#pragma once

#include "core/ControlFactory.h"

namespace zt::test {

template <class T, LPCWSTR (*Tag)()>
CControlBase* CreateTestControl(LPCWSTR tag, HWND owner, CControlBase* parent) {
    return lstrcmpW(tag, Tag()) == 0 ? new T(owner, parent) : nullptr;
}

// Made with new: the system object that it is registered with deletes it.
template <class T, LPCWSTR (*Tag)()>
ControlFactoryInfo* NewFactory() {
    return new ControlFactoryInfo{Tag, &CreateTestControl<T, Tag>, nullptr};
}

}  // namespace zt::test
