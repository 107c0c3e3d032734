// Records the windows of this thread that are shown (a show message, or a move that shows them)
// while it lives: a test checks that a window was made hidden, or was shown when it should be.
#pragma once

#include <windows.h>

#include <vector>

class ShownWindows {
public:
    ShownWindows();   // starts recording; one at a time on a thread
    ~ShownWindows();
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    bool WasShown(HWND window) const;
    void Clear();

private:
    HHOOK hook_ = nullptr;
};
