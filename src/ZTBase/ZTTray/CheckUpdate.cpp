// The update checker's entry points (see CheckUpdate.h).
#include "CheckUpdate.h"

#include "core/DuiSystem.h"
#include "SuiteLibrary.h"

namespace {
typedef int(__cdecl* DestroyUpdaterFn)();
}

CCheckUpdate::~CCheckUpdate() {
    auto destroy =
        reinterpret_cast<DestroyUpdaterFn>(CSuiteLibrary::Entry(L"ZTUpdate.dll", "DozDestroyUpdater"));
    if (destroy) destroy();
}

void CCheckUpdate::Init(CDlgBase* mainDialog) {
    mainDialog_ = mainDialog;
}

void CCheckUpdate::ShowAndCheck() {
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"CCheckUpdate::ShowAndCheck");
}

void CCheckUpdate::OnUpgradeButton() {
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"CCheckUpdate::OnUpgradeButton");
}

void CCheckUpdate::OnClose() {
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"CCheckUpdate::OnClose");
}

void CCheckUpdate::OnRetry() {
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"CCheckUpdate::OnRetry");
}
