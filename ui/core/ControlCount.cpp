// The count of live controls and its bound.
#include "core/ControlCount.h"

#include "core/DuiSystem.h"

#include <atomic>

namespace ControlCount {

namespace {

std::atomic<int> g_live{0};
std::atomic<bool> g_refusing{false};  // the refusal has been told

}  // namespace

void Add() {
    ++g_live;
}

void Remove() {
    if (--g_live <= kMaxControls / 2) {
        g_refusing = false;
    }
}

int Live() {
    return g_live;
}

BOOL MayMake(LPCWSTR tag) {
    if (g_live < kMaxControls) {
        return TRUE;
    }
    if (!g_refusing.exchange(true)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create control %s refused, %d controls exist: no more are made",
                            tag != nullptr ? tag : L"", int(g_live));
    }
    return FALSE;
}

}  // namespace ControlCount
