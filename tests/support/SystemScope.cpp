// The system object's scope for a test.
#include "SystemScope.h"

namespace zt::test {

SystemScope::SystemScope(const std::wstring& root, const std::wstring& resourceFile, DWORD langId,
                         DWORD appId) {
    DuiSystem::SetRootPath(root.c_str());
    system_ = new DuiSystem(GetModuleHandleW(nullptr), langId, resourceFile.c_str(), appId, 102);
}

SystemScope::~SystemScope() {
    DuiSystem::Release();
    DuiSystem::SetRootPath(L"");
}

}  // namespace zt::test
