// How many controls the process holds, and the most that skins may make: a dialog file (or its
// sub-files) naming hundreds of thousands of controls would take the process's memory and time.
// The rows, items and columns a skin gives lists, grids and trees count as the controls they stand
// for. Controls made in code (scroll bars, menu items) are counted but never refused; rows, items
// and columns made in code are not counted: a program may fill a list with more rows than skins
// may make controls, and the skins' controls are still made.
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
// TRUE when a skin may make one more control (row, item, column) now; the first refusal (again
// after the count fell to half the bound) writes a log line naming the element.
BOOL MayMake(LPCWSTR tag);

// A row, item or column that a list, grid or tree keeps: once the skin that made it counts it
// (Count), it counts while it lives, and so does each copy of it.
class Counted {
public:
    Counted() = default;
    Counted(const Counted& other) noexcept : counted_(other.counted_) {
        if (counted_) {
            Add();
        }
    }
    Counted& operator=(const Counted& other) noexcept {
        if (other.counted_ != counted_) {
            counted_ = other.counted_;
            counted_ ? Add() : Remove();
        }
        return *this;
    }
    ~Counted() {
        if (counted_) {
            Remove();
        }
    }
    void Count() noexcept {
        if (!counted_) {
            counted_ = true;
            Add();
        }
    }

private:
    bool counted_ = false;
};

}  // namespace ControlCount
