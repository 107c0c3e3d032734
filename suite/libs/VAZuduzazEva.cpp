// Stand-in for the suite's defence library, built under both of its names
// ("VAZuduzazEva_x86.dll", "VAZuduzazEva_x64.dll"). It intercepts nothing: it fires the captured
// events listed in "VAZuduzazEva.script.txt" beside itself from threads of its own, as soon as
// the callback is registered, and appends each answer to "VAZuduzazEva.results.txt" beside itself
// as "<event number> <verdict> <remember>" (the remember int is -1 when the callback left it
// alone). Its calls are recorded beside it too (see CallRecord.h).
//
// The script, UTF-8, one instruction a line ('#' starts a comment):
//   open 0|1              what fnOpenDevice answers (1)
//   rules 0|1             what fnTransmitRuleList answers (1)
//   threads N             how many events are reported at once (1)
//   start-event NAME      the events wait until the named event is set
//   event COUNT DESC API FUN TYPE PATH|FIRST|SECOND|VALUE
//                         COUNT events with these rule ids and payload type; the value is text
//                         for types 1 and 2, a decimal number for type 4, hexadecimal bytes
//                         ("01 00 AB") for other types and nothing for type 255
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CallRecord.h"

namespace {

typedef int(__cdecl* CapturedEventFn)(int, int, int, unsigned, const wchar_t*, int, const uint8_t*, int*);

struct ScriptedEvent {
    int desc = 0, api = 0, fun = 0;
    std::wstring path;
    std::vector<uint8_t> payload;
};

struct Script {
    bool open = true;
    bool rules = true;
    int threads = 1;
    std::wstring startEvent;
    std::vector<ScriptedEvent> events;
};

CRITICAL_SECTION g_lock;
CapturedEventFn g_callback = nullptr;
Script g_script;
LONG g_next = 0;
bool g_loaded = false;

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring Beside(const wchar_t* name) {
    std::wstring file = callrecord::ModuleFile(ThisModule());
    return file.substr(0, file.rfind(L'\\') + 1) + name;
}

std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], n);
    return out;
}

void PutText(std::vector<uint8_t>& bytes, const std::wstring& text) {
    for (wchar_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

std::vector<std::string> SplitAtBars(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

// The payload of type, first string, second string and value as the defence library lays it out.
std::vector<uint8_t> Payload(int type, const std::vector<std::string>& parts) {
    std::vector<uint8_t> bytes(1, uint8_t(type));
    PutText(bytes, Wide(parts.size() > 1 ? parts[1] : ""));
    if (type == 255) return bytes;
    PutText(bytes, Wide(parts.size() > 2 ? parts[2] : ""));
    std::string value = parts.size() > 3 ? parts[3] : "";
    if (type == 1 || type == 2) {
        PutText(bytes, Wide(value));
    } else if (type == 4) {
        uint32_t number = uint32_t(std::stol(value.empty() ? "0" : value));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(number >> (8 * i)));
    } else {
        std::istringstream hex(value);
        for (unsigned byte = 0; hex >> std::hex >> byte;)
            bytes.push_back(uint8_t(byte));
    }
    return bytes;
}

void ReadEventLine(std::istringstream& words, Script& script) {
    int count = 0, type = 0;
    ScriptedEvent event;
    words >> count >> event.desc >> event.api >> event.fun >> type;
    std::string rest;
    std::getline(words >> std::ws, rest);
    std::vector<std::string> parts = SplitAtBars(rest);
    event.path = Wide(parts[0]);
    event.payload = Payload(type, parts);
    for (int i = 0; i < count; ++i)
        script.events.push_back(event);
}

Script ReadScript() {
    Script script;
    std::ifstream file(Beside(L"VAZuduzazEva.script.txt").c_str(), std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        int number = 0;
        if (word == "event") {
            ReadEventLine(words, script);
        } else if (word == "start-event") {
            std::string name;
            words >> name;
            script.startEvent = Wide(name);
        } else if (words >> number) {
            if (word == "open") script.open = number != 0;
            if (word == "rules") script.rules = number != 0;
            if (word == "threads") script.threads = number > 0 ? number : 1;
        }
    }
    return script;
}

const Script& LoadedScript() {
    EnterCriticalSection(&g_lock);
    if (!g_loaded) {
        g_script = ReadScript();
        g_loaded = true;
    }
    LeaveCriticalSection(&g_lock);
    return g_script;
}

void Record(const char* call, const std::string& arguments) {
    callrecord::Record(ThisModule(), call, arguments);
}

void WriteResult(LONG number, int verdict, int remember) {
    std::string line =
        std::to_string(number) + " " + std::to_string(verdict) + " " + std::to_string(remember) + "\r\n";
    EnterCriticalSection(&g_lock);
    callrecord::AppendToFile(Beside(L"VAZuduzazEva.results.txt"), line);
    LeaveCriticalSection(&g_lock);
}

// One reporting thread: takes the next event until none is left.
DWORD WINAPI Reporter(LPVOID) {
    const Script& script = LoadedScript();
    for (LONG number = InterlockedIncrement(&g_next); number <= LONG(script.events.size());
         number = InterlockedIncrement(&g_next)) {
        const ScriptedEvent& event = script.events[size_t(number - 1)];
        int remember = -1;
        int verdict =
            g_callback(event.desc, event.api, event.fun, unsigned(event.path.size() * 2), event.path.c_str(),
                       int(event.payload.size()), event.payload.data(), &remember);
        WriteResult(number, verdict, remember);
    }
    return 0;
}

DWORD WINAPI Capturing(LPVOID) {
    const Script& script = LoadedScript();
    if (!script.startEvent.empty()) {
        HANDLE start = CreateEventW(nullptr, TRUE, FALSE, script.startEvent.c_str());
        if (start) WaitForSingleObject(start, INFINITE);
    }
    for (int i = 0; i < script.threads; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, Reporter, nullptr, 0, nullptr);
        if (thread) CloseHandle(thread);
    }
    return 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) bool __cdecl fnOpenDevice() {
    Record("fnOpenDevice", std::string());
    return LoadedScript().open;
}

__declspec(dllexport) int __cdecl fnTransmitRuleList() {
    Record("fnTransmitRuleList", std::string());
    return LoadedScript().rules ? 1 : 0;
}

__declspec(dllexport) int __cdecl fnShowCapturedData(CapturedEventFn callback) {
    Record("fnShowCapturedData", std::string());
    if (!callback || g_callback) return 0;
    g_callback = callback;
    HANDLE thread = CreateThread(nullptr, 0, Capturing, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
    return 1;
}

__declspec(dllexport) int __cdecl fnQuitCapturingThread() {
    Record("fnQuitCapturingThread", std::string());
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&g_lock);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

}  // extern "C"
