// A small plug-in module for the loader's tests: it builds an object of type "panel" only.
#include <windows.h>

namespace {

int g_panel = 0;

}  // namespace

extern "C" __declspec(dllexport) void* __cdecl CreateObject(const wchar_t* type, int* result, int) {
    if (result != nullptr) {
        *result = 0;
    }
    return (type != nullptr && lstrcmpW(type, L"panel") == 0) ? &g_panel : nullptr;
}
