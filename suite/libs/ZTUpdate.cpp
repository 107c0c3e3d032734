// Stand-in for the suite's update library: it updates nothing and only records its calls beside
// itself (see CallRecord.h).
#include <windows.h>

#include <string>

#include "CallRecord.h"

namespace {
HMODULE g_module = nullptr;
}

extern "C" {

__declspec(dllexport) int DozDestroyUpdater()
{
    callrecord::Record(g_module, "DozDestroyUpdater", std::string());
    return 0;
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
