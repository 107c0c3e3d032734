// What the fixture controls share: the call log the tests read, the count of live objects, the
// options a test sets, the last accelerator table a site handed out, and the exports through which a test reaches them.
#pragma once

#include <windows.h>

#include <string>

namespace fixture {

// Appends one line to the call log.
void Log(const std::wstring& line);
// Formats with the Microsoft wide rules (%s is a wide text).
std::wstring Format(const wchar_t* format, ...);
void ObjectMade();
void ObjectGone();
// Whether a test turned the option on (FixtureSetOption).
bool Option(const wchar_t* name);
HMODULE Module();
// The accelerator table the last site handed out with its frame information.
void KeepAccelerators(HACCEL table);

}  // namespace fixture

// Exports for the tests.
extern "C" {
__declspec(dllexport) int FixtureLog(wchar_t* buffer, int size);
__declspec(dllexport) void FixtureClearLog();
__declspec(dllexport) int FixtureLiveObjects();
__declspec(dllexport) void FixtureSetOption(const wchar_t* name);
// The entries of the last accelerator table a site handed out; 0 once that table is gone.
__declspec(dllexport) int FixtureAcceleratorEntries();
}
