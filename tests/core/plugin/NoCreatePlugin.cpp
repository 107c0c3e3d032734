// A module that looks like a plug-in by its place in the skin folder but does not build plug-in
// objects: it has an export, just not the creating one.
#include <windows.h>

extern "C" __declspec(dllexport) int __cdecl PluginVersion() {
    return 1;
}
