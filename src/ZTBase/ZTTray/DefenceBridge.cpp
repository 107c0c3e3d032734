// The defence library's set-up and its captured-event callback (see DefenceBridge.h).
#include "DefenceBridge.h"

#include "CppSQLite3Exception.h"
#include "RulesData.h"
#include "SuiteLibrary.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"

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

// The countdown's step from Settings.ini ([DEFENCE] COUNTDOWN_TICK, in ms): 1000 unless a
// shorter one is set there.
UINT CountdownTick(const std::wstring& folder) {
    UINT ms = GetPrivateProfileIntW(L"DEFENCE", L"COUNTDOWN_TICK", 1000, (folder + L"Settings.ini").c_str());
    return ms == 0 || ms > 1000 ? 1000 : ms;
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
    CDuiHandlerDefence::SetTickPeriod(CountdownTick(folder));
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
    dialog->DoModal();
    handler->StopCountdown();
    handler->ReadVerdict();
    int rc = (handler->GetBlockFlag() ? kBlock : 0) + (handler->GetRememberFlag() ? kRemember : 0);
    DuiSystem* system = DuiSystem::Instance();
    if (system) {
        system->RemoveDuiDialog(dialog);
        // Deleted once no dispatch on another thread still runs through it.
        system->RemoveHandler(handler);
    }
    return rc;
}
