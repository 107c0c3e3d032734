// An attribute-table entry that reads a colour string into a field of a control:
// ColorEntry(L"crtext", &C::textColour_).
#pragma once

#include "core/AttributeTable.h"

namespace ControlLooks {

template <class C>
AttributeTable::Entry ColorEntry(LPCWSTR name, DuiArgb C::*field, unsigned answer = Attr::AnswerOne) {
    return AttributeTable::Entry(name, Attr::Color, [field](C& c, DuiArgb v) { c.*field = v; }, answer);
}

}  // namespace ControlLooks
