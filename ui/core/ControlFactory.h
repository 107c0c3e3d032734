// A control factory record: builds a control for one XML element name. The system object owns
// every record registered with it (records are made with new).
#pragma once

#include <windows.h>

class CControlBase;

struct ControlFactoryInfo {
    LPCWSTR (*GetTag)();                                            // the element name built
    CControlBase* (*Create)(LPCWSTR tag, HWND owner, CControlBase* parent);  // null for other tags
    void (*Release)();                                              // at shutdown; may be null
};
