// How many controls the process holds, and the most that skins may make: a dialog file (or its
// sub-files) naming hundreds of thousands of controls would take the process's memory and time.
// The rows, items and columns of lists, grids and trees count as the controls they stand for.
// Controls, rows, items and columns made in code (scroll bars, menu items, a handler's rows) are
// counted but never refused.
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
// TRUE when a skin may make one more control (row, item, column) now; the first refusal (again after the
// count fell to half the bound) writes a log line naming the element.
BOOL MayMake(LPCWSTR tag);

// A row, item or column that a list, grid or tree keeps counts while it lives, copies too.
class Counted {
public:
    Counted() noexcept { Add(); }
    Counted(const Counted&) noexcept { Add(); }
    Counted& operator=(const Counted&) noexcept { return *this; }
    ~Counted() { Remove(); }
};

}  // namespace ControlCount
