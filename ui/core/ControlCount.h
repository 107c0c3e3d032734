// How many controls the process holds, and the most that skins may make: a dialog file (or its
// sub-files) naming hundreds of thousands of controls would take the process's memory and time.
// Controls made in code (scroll bars, menu items) are counted but never refused.
#pragma once

#include "platform/Platform.h"

namespace ControlCount {

enum {
    // Far above any dialog a person uses (the largest measured has 10,000 controls).
    kMaxControls = 65536,
};

void Add();
void Remove();
int Live();
// TRUE when a skin may make one more control now; the first refusal (again after the count fell
// to half the bound) writes a log line naming the element.
BOOL MayMake(LPCWSTR tag);

}  // namespace ControlCount
