// A system object over a skin folder for the length of a test: made over the folder and released,
// with the root path cleared, when the scope ends.
#pragma once

#include "core/DuiSystem.h"

#include <windows.h>

#include <string>

namespace zt::test {

class SystemScope {
public:
    // The application id decides which programs' broadcasts reach the test's handlers.
    explicit SystemScope(const std::wstring& root, const std::wstring& resourceFile = L"xml\\resource.xml",
                         DWORD langId = 2052, DWORD appId = 11160);
    ~SystemScope();
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;

    DuiSystem& operator*() const { return *system_; }
    DuiSystem* operator->() const { return system_; }

private:
    DuiSystem* system_;
};

}  // namespace zt::test
