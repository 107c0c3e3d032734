// The fixture's call log, its live-object count, options and the last accelerator table seen.
#include "FixtureLog.h"

#include <cstdarg>
#include <cwchar>
#include <set>
#include <vector>

namespace fixture {
namespace {

// The vector is a function-local static, so it is built on its first call rather than at a fixed
// point of static initialisation.
std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> lines;
    return lines;
}

std::set<std::wstring>& Options() {
    static std::set<std::wstring> options;
    return options;
}

// Changed only through the Interlocked calls in ObjectMade and ObjectGone; FixtureLiveObjects
// reads it as an int.
LONG liveObjects = 0;
// Stored as handed in; nothing here frees it, and FixtureAcceleratorEntries queries it only when
// it is not null.
HACCEL lastAccelerators = nullptr;

}  // namespace

void Log(const std::wstring& line) {
    Lines().push_back(line);
}

std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[1024];
    va_list args;
    va_start(args, format);
    // At most 1023 characters are written, and a result that long or longer may be left
    // unterminated, so the last slot is set below; a 2000-character result comes back cut to 1023.
    _vsnwprintf(buffer, 1023, format, args);
    va_end(args);
    buffer[1023] = L'\0';
    return buffer;
}

void ObjectMade() {
    InterlockedIncrement(&liveObjects);
}

void ObjectGone() {
    InterlockedDecrement(&liveObjects);
}

bool Option(const wchar_t* name) {
    return Options().count(name) != 0;
}

HMODULE Module() {
    HMODULE module = nullptr;
    // The address of Module lies inside this DLL, so the handle found is this module's, not the
    // host program's. The unchanged-refcount flag means no reference needs freeing. On failure the
    // handle stays nullptr.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Module), &module);
    return module;
}

void KeepAccelerators(HACCEL table) {
    lastAccelerators = table;
}

}  // namespace fixture

// The log as lines ended by '\n'; answers the length the whole log needs.
int FixtureLog(wchar_t* buffer, int size) {
    std::wstring all;
    for (const std::wstring& line : fixture::Lines()) {
        all += line + L"\n";
    }
    if (buffer != nullptr && size > 0) {
        // Copies at most size - 1 characters and then the terminator: a 10-character log with size
        // 4 copies 3 and still returns 10, so a caller can pass null first to learn the length and
        // then size it length + 1.
        int count = int(all.size()) < size - 1 ? int(all.size()) : size - 1;
        wmemcpy(buffer, all.c_str(), size_t(count));
        buffer[count] = L'\0';
    }
    return int(all.size());
}

void FixtureClearLog() {
    fixture::Lines().clear();
}

int FixtureLiveObjects() {
    return int(fixture::liveObjects);
}

void FixtureSetOption(const wchar_t* name) {
    fixture::Options().insert(name);
}

int FixtureAcceleratorEntries() {
    // With no destination buffer, CopyAcceleratorTableW answers the number of entries in the
    // table.
    return fixture::lastAccelerators != nullptr ? CopyAcceleratorTableW(fixture::lastAccelerators, nullptr, 0)
                                                : 0;
}
