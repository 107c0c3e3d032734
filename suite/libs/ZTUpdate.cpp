// Stand-in for the suite's update library: it downloads and installs nothing. Its answers come
// from "ZTUpdate.script.ini" beside it, read at every call, so a test can script a session:
//   [script]
//   query=1,0          answers of DozQueryUpdate, one per call; the last one repeats (default 5)
//   queryDelayMs=0     how long a query takes
//   description=text   the new version's description, in the system's code page
//   download=ok        ok; refuse: DozDownloadUpdate does not start; unfinished: the end is
//                      signalled before the task is complete
//   total=200 step=50 tickMs=200   units in all (0 allowed), units per tick, time of a tick
//   verified=1         0: the downloaded package fails its signature check
//   apply=0            what DozApplyUpdate answers for a verified package
// Every call is recorded beside the library (CallRecord.h); the download runs on a thread of
// the library and fills the one task record. All state is kept under one lock.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CallRecord.h"
#include "records/UpdateRecords.h"

using namespace UpdateRecords;

namespace {

struct Script {
    std::vector<int> queries;
    int queryDelayMs;
    std::string description;
    std::string download;
    int total, step, tickMs;
    bool verified;
    int apply;
};

struct Updater {
    CRITICAL_SECTION lock;
    int queriesAnswered = 0;
    UpdateTaskState task = {};
    bool hasTask = false;
    HANDLE finished = nullptr;  // the caller's event, duplicated: the library owns this handle
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;  // cancels the download thread's wait
    volatile LONG cancelled = 0;
    Updater() {
        InitializeCriticalSection(&lock);
        wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
};

Updater& TheUpdater() {
    static Updater updater;
    return updater;
}

struct Locked {
    Locked() { EnterCriticalSection(&TheUpdater().lock); }
    ~Locked() { LeaveCriticalSection(&TheUpdater().lock); }
};

std::wstring ScriptFile() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TheUpdater), &module);
    std::wstring file = callrecord::ModuleFile(module);
    if (file.size() < 4) return std::wstring();
    return file.replace(file.size() - 4, 4, L".script.ini");
}

std::string ScriptText(const std::wstring& file, const char* key, const char* fallback) {
    char value[2048] = {0};
    std::string narrowFile(file.begin(), file.end());
    GetPrivateProfileStringA("script", key, fallback, value, sizeof(value), narrowFile.c_str());
    return value;
}

int ScriptNumber(const std::wstring& file, const char* key, int fallback) {
    return int(GetPrivateProfileIntW(L"script", std::wstring(key, key + strlen(key)).c_str(), fallback,
                                     file.c_str()));
}

std::vector<int> Numbers(const std::string& list) {
    std::vector<int> numbers;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) numbers.push_back(atoi(item.c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return numbers;
}

Script ReadScript() {
    std::wstring file = ScriptFile();
    Script script;
    script.queries = Numbers(ScriptText(file, "query", "5"));
    if (script.queries.empty()) script.queries.push_back(kUpToDate);
    script.queryDelayMs = ScriptNumber(file, "queryDelayMs", 0);
    script.description = ScriptText(file, "description", "");
    script.download = ScriptText(file, "download", "ok");
    script.total = ScriptNumber(file, "total", 200);
    script.step = ScriptNumber(file, "step", 50);
    script.tickMs = ScriptNumber(file, "tickMs", 200);
    script.verified = ScriptNumber(file, "verified", 1) != 0;
    script.apply = ScriptNumber(file, "apply", kSucceeded);
    return script;
}

void CopyText(char* field, size_t size, const char* text) {
    strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

// Advances the task by a step per tick until it is complete or cancelled, then signals.
DWORD WINAPI DownloadMain(void* parameter) {
    Script* script = static_cast<Script*>(parameter);
    Updater& updater = TheUpdater();
    bool complete = false;
    while (!complete && WaitForSingleObject(updater.wake, DWORD(script->tickMs)) == WAIT_TIMEOUT) {
        Locked guard;
        UpdateTaskState& task = updater.task;
        task.done =
            task.total > 0 ? std::min(task.total, task.done + script->step) : task.done + script->step;
        complete = task.total > 0 ? task.done >= task.total : task.done >= script->step * 2;
        if (script->download == "unfinished" && task.done * 2 >= task.total) break;
    }
    {
        Locked guard;
        if (!updater.cancelled) {
            if (complete) {
                updater.task.state = kTaskFinished;
                updater.task.verified = script->verified ? 1 : 0;
                CopyText(updater.task.stateText, sizeof(updater.task.stateText), "downloaded");
            }
            SetEvent(updater.finished);
        }
        CloseHandle(updater.finished);
        updater.finished = nullptr;
    }
    callrecord::RecordCall("download-thread-ended", std::string());
    delete script;
    return 0;
}

// Ends a running download thread and waits for it.
void StopDownload() {
    Updater& updater = TheUpdater();
    HANDLE thread = nullptr;
    {
        Locked guard;
        thread = updater.thread;
        updater.thread = nullptr;
        InterlockedExchange(&updater.cancelled, 1);
        SetEvent(updater.wake);
    }
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

}  // namespace

extern "C" {

// The script is read before the query is recorded: a test that sees the query may write the
// next script at once, and must not meet it half written.
__declspec(dllexport) int DozQueryUpdate(const char* serverUrl, const char* currentVersion, int* detail) {
    Script script = ReadScript();
    callrecord::RecordCall("DozQueryUpdate", std::string(serverUrl ? serverUrl : "") + " " +
                                                 (currentVersion ? currentVersion : ""));
    if (script.queryDelayMs > 0) Sleep(DWORD(script.queryDelayMs));
    Locked guard;
    Updater& updater = TheUpdater();
    size_t index = std::min(size_t(updater.queriesAnswered), script.queries.size() - 1);
    ++updater.queriesAnswered;
    if (detail) *detail = 0;
    return script.queries[index];
}

// The description as the program asks for it: the size first, then the text in the buffer.
__declspec(dllexport) int DozGetNewVersionInformation(char* buffer, int* size) {
    if (!size) return 1;
    std::string text = ReadScript().description;
    if (!buffer) {
        *size = text.empty() ? 0 : int(text.size());  // no room for a terminator: the caller adds it
        return 0;
    }
    memcpy(buffer, text.data(), std::min(size_t(*size > 0 ? *size : 0), text.size()));
    return 0;
}

__declspec(dllexport) int DozDownloadUpdate(void* finishedEvent) {
    callrecord::RecordCall("DozDownloadUpdate", std::string());
    Script* script = new Script(ReadScript());
    if (script->download == "refuse") {
        delete script;
        return 1;
    }
    StopDownload();
    Updater& updater = TheUpdater();
    Locked guard;
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), finishedEvent, GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        delete script;
        return 1;
    }
    updater.task = UpdateTaskState();
    CopyText(updater.task.name, sizeof(updater.task.name), "ZTSetup.pkg");
    CopyText(updater.task.stateText, sizeof(updater.task.stateText), "downloading");
    updater.task.total = script->total;
    updater.hasTask = true;
    updater.finished = own;
    InterlockedExchange(&updater.cancelled, 0);
    ResetEvent(updater.wake);
    updater.thread = CreateThread(nullptr, 0, DownloadMain, script, 0, nullptr);
    return updater.thread ? kSucceeded : 1;
}

__declspec(dllexport) int GetTasksState(void* buffer, unsigned int* size) {
    if (!size) return 1;
    Locked guard;
    Updater& updater = TheUpdater();
    unsigned int needed = updater.hasTask ? unsigned(sizeof(UpdateTaskState)) : 0;
    if (!buffer) {
        *size = needed;
        return kTasksSizeWritten;
    }
    callrecord::RecordCall("GetTasksState",
                           std::to_string(updater.task.done) + "/" + std::to_string(updater.task.total));
    if (*size < needed) return 1;
    memcpy(buffer, &updater.task, needed);
    return kTasksFilled;
}

// Installs nothing: answers the script's result for a finished, verified package, else 1.
__declspec(dllexport) int DozApplyUpdate(int* detail) {
    Script script = ReadScript();
    int answer = script.apply;
    {
        Locked guard;
        const UpdateTaskState& task = TheUpdater().task;
        if (!TheUpdater().hasTask || task.state != kTaskFinished || !task.verified) answer = 1;
    }
    callrecord::RecordCall("DozApplyUpdate", std::to_string(answer));
    if (detail) *detail = answer;
    return answer;
}

__declspec(dllexport) int DozUpdateCancel() {
    callrecord::RecordCall("DozUpdateCancel", std::string());
    StopDownload();
    return 0;
}

__declspec(dllexport) int DozDestroyUpdater() {
    StopDownload();
    callrecord::RecordCall("DozDestroyUpdater", std::string());
    return 0;
}

}  // extern "C"
