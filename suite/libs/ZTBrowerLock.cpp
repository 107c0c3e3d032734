// Stand-in for the suite's browser-home-page lock library: it locks nothing and only records
// its calls beside itself (see CallRecord.h). The exports' spelling is the library's own.
#include <windows.h>

#include <string>

#include "CallRecord.h"

namespace {
HMODULE g_module = nullptr;
}

extern "C" {

__declspec(dllexport) int InitialzeBrFunLib(int mode)
{
    callrecord::Record(g_module, "InitialzeBrFunLib", std::to_string(mode));
    return 1;
}

__declspec(dllexport) int BrLibClear()
{
    callrecord::Record(g_module, "BrLibClear", std::string());
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

}  // extern "C"
