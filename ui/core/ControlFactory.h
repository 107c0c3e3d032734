// A control factory record: builds a control for one XML element name. The system object owns
// every record registered with it (records are made with new).
#pragma once

#include <windows.h>

class CControlBase;
class DuiSystem;

struct ControlFactoryInfo {
    LPCWSTR (*GetTag)();                                            // the element name built
    CControlBase* (*Create)(LPCWSTR tag, HWND owner, CControlBase* parent);  // null for other tags
    void (*Release)();                                              // at shutdown; may be null
};

enum { BUILTIN_CONTROL_COUNT = 34 };

// The element names of the toolkit's own controls, in the order their factories are asked.
LPCWSTR GetBuiltinControlTag(int index);
// Registers the toolkit's own factories, in that order. FALSE when a record could not be made.
BOOL RegisterBuiltinControlFactories(DuiSystem& system);
