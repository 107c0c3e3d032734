// The defence library's set-up and its captured-event callback (see DefenceBridge.h).
#include "DefenceBridge.h"

#include "CppSQLite3Exception.h"
#include "HarnessSetting.h"
#include "RulesData.h"
#include "SuiteLibrary.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The main handler's set-up writes these lines; the suite's log names its source.
const char kSetupSource[] = "DuiHandlerMain";
const char kSource[] = "DefenceBridge";

const int kBlock = 1;
const int kRemember = 2;

typedef bool(__cdecl* OpenDeviceFn)();
typedef int(__cdecl* TransmitRuleListFn)();
typedef int(__cdecl* CapturedEventFn)(int, int, int, unsigned, const wchar_t*, int, const uint8_t*, int*);
typedef int(__cdecl* ShowCapturedDataFn)(CapturedEventFn);

// An export of the library, as the function type it has.
template <class Fn>
Fn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The folder the bridge was loaded from: its rules database and settings. Set before the
// callback is registered and not changed afterwards.
std::wstring g_folder;

// The callbacks the library is waiting on, and the threads whose alerts are open: the program
// answers them all before it ends, so the library never loses a verdict to the exit.
std::atomic<int> g_answering{0};
std::atomic<bool> g_ending{false};
std::mutex g_alertsLock;
std::vector<DWORD> g_alertThreads;

class AnsweringScope {
public:
    AnsweringScope() { ++g_answering; }
    ~AnsweringScope() { --g_answering; }
};

// Ends an open alert of a thread as its countdown would.
BOOL CALLBACK EndAlertWindow(HWND window, LPARAM) {
    wchar_t name[16] = {0};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0) PostMessageW(window, CDlgBase::WM_DUI_ENDDIALOG, 2, 0);
    return TRUE;
}

// The countdown's step: one second, shorter only when a test harness asks for it.
UINT CountdownTick() {
    DWORD ms = 1000;
    if (!ReadHarnessSetting(kHarnessCountdownTick, ms) || ms == 0 || ms > 1000) ms = 1000;
    return UINT(ms);
}

std::wstring Utf8ToWide(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n);
    return out;
}

// One rule text; empty, with an error line, when the database fails.
std::wstring RuleText(RulesData& rules, std::string (RulesData::*lookup)(int), const char* table, int id) {
    try {
        return Utf8ToWide((rules.*lookup)(id));
    } catch (const CppSQLite3Exception& error) {
        CSuiteLibrary::Error(kSource, __LINE__, L"读取规则失败, 表[%s] 编号[%d]: %s", table, id,
                             error.errorMessage());
    } catch (const std::exception& error) {
        CSuiteLibrary::Error(kSource, __LINE__, L"读取规则失败, 表[%s] 编号[%d]: %s", table, id,
                             error.what());
    }
    return std::wstring();
}

}  // namespace

LPCWSTR CDefenceBridge::LibraryNameFor(WORD architecture) {
    bool wide = architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64;
    return wide ? L"VAZuduzazEva_x64.dll" : L"VAZuduzazEva_x86.dll";
}

void* CDefenceBridge::Load(const std::wstring& folder) {
    // Never by its bare name: that would load a library of that name from the current folder.
    if (folder.empty()) {
        CSuiteLibrary::Error(kSetupSource, __LINE__, L"加载主动防御库失败, 程序所在目录未知");
        return nullptr;
    }
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    std::wstring path = folder + LibraryNameFor(system.wProcessorArchitecture);
    // Kept loaded for the whole run.
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) {
        CSuiteLibrary::Error(kSetupSource, 254, L"加载【%S】失败, Error[%x]", path.c_str(),
                             unsigned(GetLastError()));
        return nullptr;
    }
    g_folder = folder;
    CDuiHandlerDefence::SetTickPeriod(CountdownTick());
    return LoadEntries(library);
}

void* CDefenceBridge::LoadEntries(HMODULE library) {
    auto open = Export<OpenDeviceFn>(library, "fnOpenDevice");
    if (!open) return CSuiteLibrary::Error(kSetupSource, 262, L"获取函数地址【fnOpenDevice】失败"), nullptr;
    auto transmit = Export<TransmitRuleListFn>(library, "fnTransmitRuleList");
    if (!transmit)
        return CSuiteLibrary::Error(kSetupSource, 270, L"获取函数地址【fnTransmitRuleList】失败"), nullptr;
    auto show = Export<ShowCapturedDataFn>(library, "fnShowCapturedData");
    if (!show)
        return CSuiteLibrary::Error(kSetupSource, 277, L"获取函数地址【fnShowCapturedData】失败"), nullptr;
    void* quit = Export<void*>(library, "fnQuitCapturingThread");
    if (!quit)
        return CSuiteLibrary::Error(kSetupSource, 285, L"获取函数地址【fnQuitCapturingThread】失败"), nullptr;
    if (!open()) return CSuiteLibrary::Error(kSetupSource, 292, L"打开主动防御设备失败"), nullptr;
    if (transmit() == 0) CSuiteLibrary::Error(kSetupSource, 298, L"提交策略到主动防御设备失败");
    show(&CDefenceBridge::OnCapturedEvent);
    return quit;
}

// On the defence library's thread; nothing thrown here leaves it.
int __cdecl CDefenceBridge::OnCapturedEvent(int descId, int apiId, int funId, unsigned pathBytes,
                                            const wchar_t* path, int payloadLength, const uint8_t* payload,
                                            int* remember) {
    AnsweringScope answering;
    int rc = kBlock;
    try {
        RulesData rules(g_folder);
        DefenceEventInfo info =
            ReadEvent(rules, descId, apiId, funId, pathBytes, path, payloadLength, payload);
        OutputDebugStringW(L"拦截到敏感事件");
        rc = ShowDefenceDialog(info);
    } catch (...) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Captured event %d/%d/%d not shown, answered block", descId,
                            apiId, funId);
        rc = kBlock;
    }
    if (remember) *remember = rc >= kRemember ? 1 : 0;
    return rc % 2;
}

DefenceEventInfo CDefenceBridge::ReadEvent(RulesData& rules, int descId, int apiId, int funId,
                                           unsigned pathBytes, const wchar_t* path, int payloadLength,
                                           const uint8_t* payload) {
    DefenceEventInfo info;
    info.operation = RuleText(rules, &RulesData::GetRuleApi, "rule_api", apiId);
    info.description = RuleText(rules, &RulesData::GetRuleDesc, "rule_desc", descId);
    // The function text is looked up as the library expects, and not shown.
    RuleText(rules, &RulesData::GetRuleFun, "rule_fun", funId);
    info.processPath = RulesData::DecodeProcessPath(pathBytes, path);
    info.softName = SoftwareName(info.processPath);
    CapturedEventText decoded;
    RulesData::DecodePayload(decoded, payloadLength, payload);
    info.firstString = decoded.firstString;
    info.secondString = decoded.secondString;
    info.valueText = decoded.valueText;
    return info;
}

std::wstring CDefenceBridge::SoftwareName(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The dialog and its handler live only for this call, on the calling thread.
int CDefenceBridge::ShowDefenceDialog(const DefenceEventInfo& info) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_defence", nullptr, L"", TRUE, 0, TRUE);
    if (!dialog) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s failed, answered block", L"dlg_defence");
        return kBlock;
    }
    CDuiHandlerDefence* handler = new CDuiHandlerDefence();
    handler->SetEventInfo(info);
    DuiSystem::RegisterHandler(dialog, handler, L"", FALSE);
    {
        std::lock_guard<std::mutex> guard(g_alertsLock);
        g_alertThreads.push_back(GetCurrentThreadId());
    }
    // An alert that would open while the program ends keeps its first verdict.
    if (!g_ending) dialog->DoModal();
    {
        std::lock_guard<std::mutex> guard(g_alertsLock);
        g_alertThreads.erase(std::find(g_alertThreads.begin(), g_alertThreads.end(), GetCurrentThreadId()));
    }
    handler->StopCountdown();
    handler->ReadVerdict();
    int rc = (handler->GetBlockFlag() ? kBlock : 0) + (handler->GetRememberFlag() ? kRemember : 0);
    DuiSystem* system = DuiSystem::Instance();
    if (system) {
        // Deleted once no dispatch on another thread still runs through it. The dialog goes
        // last: the toolkit's end waits for it, and nothing here touches the toolkit after it.
        system->RemoveHandler(handler);
        system->RemoveDuiDialog(dialog);
    }
    return rc;
}

// On the UI thread, after the main loop: its messages are served while the alerts end.
BOOL CDefenceBridge::EndOpenAlerts(DWORD timeoutMs) {
    g_ending = true;
    DWORD start = GetTickCount();
    while (g_answering > 0 && GetTickCount() - start < timeoutMs) {
        std::vector<DWORD> threads;
        {
            std::lock_guard<std::mutex> guard(g_alertsLock);
            threads = g_alertThreads;
        }
        for (DWORD thread : threads)
            EnumThreadWindows(thread, EndAlertWindow, 0);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (g_answering > 0) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Captured events still unanswered at exit: %d",
                            int(g_answering));
        return FALSE;
    }
    return TRUE;
}
