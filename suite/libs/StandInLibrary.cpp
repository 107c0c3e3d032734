// The loading part of the stand-in libraries that only record their calls: the library's own
// module handle, kept when it loads, so that each call is recorded beside the library.
#include <windows.h>

#include "CallRecord.h"

namespace {
HMODULE g_module = nullptr;
}

namespace callrecord {

void RecordCall(const char* call, const std::string& arguments) {
    Record(g_module, call, arguments);
}

}  // namespace callrecord

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
