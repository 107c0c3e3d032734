// The fault watch of FaultWatch.h: a vectored handler that records, and the reading of Wine's
// err:seh output that tells which faults the system swallowed or left unhandled.
#include "FaultWatch.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace zt::test {

namespace {

const int kFrames = 24;
const LONG kRecords = 256;
const DWORD kHeapCorruption = 0xC0000374;
const DWORD kStackBufferOverrun = 0xC0000409;

// One fault as the handler saw it. Written by the faulting thread with no lock and no heap (the
// fault may have struck inside the heap's lock); `seq` is the fault's number + 1 once it is whole.
struct Record {
    volatile LONG seq;
    DWORD code;
    DWORD thread;
    ULONG_PTR address;
    ULONG_PTR access;   // 0 read, 1 write, 8 execute
    ULONG_PTR data;     // the address read or written
    bool hasData;
    int frames;
    ULONG_PTR frame[kFrames];
};

// A ring of the latest faults; g_raised counts every fault ever recorded.
Record g_records[kRecords];
volatile LONG g_raised = 0;
DWORD g_inside = TLS_OUT_OF_INDEXES;   // set while the handler runs on a thread

bool Fatal(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case kHeapCorruption:
    case kStackBufferOverrun:
        return true;
    default:
        return false;
    }
}

// The return addresses of the faulting thread, unwound from the fault's context through the
// modules' unwind tables; a frame without one (a call through a bad pointer) returns to the word
// its stack pointer shows. Stays within the stack above the fault's stack pointer.
void Unwind(const CONTEXT& fault, Record& record)
{
    record.frames = 0;
#ifdef _WIN64
    CONTEXT context = fault;
    MEMORY_BASIC_INFORMATION stack = {};
    if (!VirtualQuery(reinterpret_cast<void*>(fault.Rsp), &stack, sizeof(stack))) stack.RegionSize = 0;
    const DWORD64 low = fault.Rsp;
    const DWORD64 high = reinterpret_cast<DWORD64>(stack.BaseAddress) + stack.RegionSize;
    while (record.frames < kFrames && context.Rip != 0) {
        record.frame[record.frames++] = context.Rip;
        const DWORD64 before = context.Rsp;
        if (before < low || before + sizeof(DWORD64) > high) break;
        DWORD64 base = 0;
        if (PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &base, nullptr)) {
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, function, &context, &handlerData,
                             &establisher, nullptr);
        } else {
            context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
        }
        if (context.Rsp <= before) break;
    }
#else
    record.frame[record.frames++] = fault.Eip;
#endif
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* exception = info->ExceptionRecord;
    if (!Fatal(exception->ExceptionCode) || TlsGetValue(g_inside) != nullptr) return EXCEPTION_CONTINUE_SEARCH;
    TlsSetValue(g_inside, info);
    const LONG number = InterlockedIncrement(&g_raised) - 1;
    Record& record = g_records[number % kRecords];
    InterlockedExchange(&record.seq, 0);
    record.code = exception->ExceptionCode;
    record.thread = GetCurrentThreadId();
    record.address = reinterpret_cast<ULONG_PTR>(exception->ExceptionAddress);
    record.hasData = (record.code == EXCEPTION_ACCESS_VIOLATION || record.code == EXCEPTION_IN_PAGE_ERROR) &&
                     exception->NumberParameters >= 2;
    record.access = record.hasData ? exception->ExceptionInformation[0] : 0;
    record.data = record.hasData ? exception->ExceptionInformation[1] : 0;
    Unwind(*info->ContextRecord, record);
    InterlockedExchange(&record.seq, number + 1);
    TlsSetValue(g_inside, nullptr);
    return EXCEPTION_CONTINUE_SEARCH;
}

// What the system said of an exception of a thread (of any process of the run).
struct WineEvent {
    DWORD pid = 0;
    DWORD thread = 0;
    bool unhandled = false;   // the process ended; else the system swallowed it and went on
    bool known = false;       // the exception's own line was read: the fields below hold
    DWORD code = 0;
    ULONG_PTR address = 0;
    ULONG_PTR access = 0;
    ULONG_PTR data = 0;
    bool hasData = false;
    std::string said;         // Wine's line
    bool used = false;        // reported with this process's record of it
};

struct Watch {
    std::mutex lock;
    LONG taken = 0;                       // faults of the ring looked at
    std::wstring wineLog;                 // Wine's output of the run; empty: none known
    ULONGLONG logRead = 0;                // bytes of it read
    std::string partial;                  // a last line not yet ended
    std::map<DWORD, WineEvent> lastRaised;   // by thread: its last exception Wine reported
    std::map<DWORD, std::wstring> programs;  // by process: a started program's file
    void (*report)(const std::string&) = nullptr;
    DWORD reportingThread = 0;
};

Watch& TheWatch()
{
    static Watch* watch = new Watch;   // never destroyed: faults raised at exit still find it
    return *watch;
}

std::string Hex(ULONG_PTR value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Narrow(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    if (n) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string What(DWORD code, bool hasData, ULONG_PTR access, ULONG_PTR data)
{
    struct Name {
        DWORD code;
        const char* words;
    };
    static const Name kNames[] = {
        {EXCEPTION_ACCESS_VIOLATION, "an access violation"},
        {EXCEPTION_IN_PAGE_ERROR, "an in-page error"},
        {EXCEPTION_ILLEGAL_INSTRUCTION, "an illegal instruction"},
        {EXCEPTION_PRIV_INSTRUCTION, "a privileged instruction"},
        {EXCEPTION_STACK_OVERFLOW, "a stack overflow"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, "an integer division by zero"},
        {EXCEPTION_DATATYPE_MISALIGNMENT, "a misaligned access"},
        {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "an array bound exceeded"},
        {kHeapCorruption, "heap corruption"},
        {kStackBufferOverrun, "a stack buffer overrun"},
    };
    std::string words;
    for (const Name& name : kNames) {
        if (name.code == code) words = name.words;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "exception 0x%08lX", static_cast<unsigned long>(code));
    if (words.empty()) return text;
    words += " (" + std::string(text);
    if (hasData) words += std::string(access == 1 ? ", writing " : access == 8 ? ", executing " : ", reading ") + Hex(data);
    return words + ")";
}

// The file of this process's module that holds the address; empty when none does.
std::wstring ModuleFile(ULONG_PTR address, ULONG_PTR* base)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module)) {
        return std::wstring();
    }
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    *base = reinterpret_cast<ULONG_PTR>(module);
    return path;
}

// Whether a module file is the system's (under the Windows folder), not the build's.
bool SystemFile(const std::wstring& file)
{
    wchar_t windows[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    return n > 0 && file.size() > n && _wcsnicmp(file.c_str(), windows, n) == 0 && file[n] == L'\\';
}

std::string Frame(int index, const std::wstring& file, ULONG_PTR offset, ULONG_PTR address)
{
    std::string line = "  #" + std::to_string(index) + " ";
    if (file.empty()) return line + Hex(address) + " (in no module)";
    return line + Narrow(file) + "+" + Hex(offset);
}

std::string SystemSaid(const WineEvent* event)
{
    if (event == nullptr) return "";
    return event->unhandled ? "; nothing handled it and the process ended (Wine: \"" + event->said + "\")"
                            : "; the system swallowed it and went on (Wine: \"" + event->said + "\")";
}

std::string Describe(const Record& record, const WineEvent* event)
{
    std::string text = What(record.code, record.hasData, record.access, record.data) + " at " + Hex(record.address) +
                       " on thread " + Hex(record.thread) + " of this program" + SystemSaid(event) + "\n";
    for (int i = 0; i < record.frames; ++i) {
        ULONG_PTR base = 0;
        std::wstring file = ModuleFile(record.frame[i], &base);
        // Only the fault's own address may lie in no module (a call through a bad pointer);
        // past the system's entry into the thread or into a callback the unwinding goes astray.
        if (file.empty() && i > 0) break;
        text += Frame(i, file, record.frame[i] - base, record.frame[i]) + "\n";
    }
    return text;
}

// The module of another process that holds the address: from the process's module list while it
// runs, else from the headers of its program file (a program is loaded where its headers ask).
std::wstring OtherModule(DWORD pid, const std::wstring& program, ULONG_PTR address, ULONG_PTR* base)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot != INVALID_HANDLE_VALUE) {
        MODULEENTRY32W module = {sizeof(module)};
        std::wstring found;
        for (BOOL more = Module32FirstW(snapshot, &module); more && found.empty(); more = Module32NextW(snapshot, &module)) {
            ULONG_PTR start = reinterpret_cast<ULONG_PTR>(module.modBaseAddr);
            if (address >= start && address < start + module.modBaseSize) {
                found = module.szExePath;
                *base = start;
            }
        }
        CloseHandle(snapshot);
        if (!found.empty()) return found;
    }
    if (program.empty()) return std::wstring();
    HANDLE file = CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    char headers[4096] = {};
    DWORD read = 0;
    ReadFile(file, headers, sizeof(headers), &read, nullptr);
    CloseHandle(file);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(headers);
    if (read < sizeof(IMAGE_DOS_HEADER) || dos->e_magic != IMAGE_DOS_SIGNATURE ||
        DWORD(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64) > read) {
        return std::wstring();
    }
    ULONG_PTR start = 0, size = 0;
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(headers + dos->e_lfanew);
    if (nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        start = ULONG_PTR(nt->OptionalHeader.ImageBase);
        size = nt->OptionalHeader.SizeOfImage;
    } else {
        auto* nt32 = reinterpret_cast<const IMAGE_NT_HEADERS32*>(headers + dos->e_lfanew);
        start = nt32->OptionalHeader.ImageBase;
        size = nt32->OptionalHeader.SizeOfImage;
    }
    if (address < start || address >= start + size) return std::wstring();
    *base = start;
    return program;
}

std::wstring ProcessName(DWORD pid)
{
    std::wstring name;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return name;
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = Process32FirstW(snapshot, &entry); more && name.empty(); more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == pid) name = entry.szExeFile;
    }
    CloseHandle(snapshot);
    return name;
}

std::string Describe(Watch& watch, const WineEvent& event)
{
    std::wstring program = watch.programs.count(event.pid) ? watch.programs[event.pid] : std::wstring();
    std::wstring name = !program.empty() ? program : ProcessName(event.pid);
    std::string who = event.pid == GetCurrentProcessId() ? "this program"
                      : "process " + Hex(event.pid) + (name.empty() ? "" : " (" + Narrow(name) + ")");
    if (!event.known) return who + ": thread " + Hex(event.thread) + ": an exception" + SystemSaid(&event) + "\n";
    std::string text = who + " raised " + What(event.code, event.hasData, event.access, event.data) + " at " +
                       Hex(event.address) + " on thread " + Hex(event.thread) + SystemSaid(&event) + "\n";
    ULONG_PTR base = 0;
    std::wstring module = event.pid == GetCurrentProcessId() ? ModuleFile(event.address, &base)
                                                             : OtherModule(event.pid, program, event.address, &base);
    if (!module.empty()) text += Frame(0, module, event.address - base, event.address) + "\n";
    return text;
}

ULONG_PTR HexAfter(const std::string& line, const char* key, bool* found = nullptr)
{
    size_t at = line.find(key);
    if (found) *found = at != std::string::npos;
    return at == std::string::npos ? 0 : ULONG_PTR(std::strtoull(line.c_str() + at + std::strlen(key), nullptr, 16));
}

// One line of Wine's output; an event when it says that an exception was swallowed or unhandled.
void ReadWineLine(Watch& watch, const std::string& line, std::vector<WineEvent>& events)
{
    // "wine: Unhandled page fault on read access to ... at address ... (thread 0024), starting debugger..."
    if (line.compare(0, 16, "wine: Unhandled ") == 0) {
        WineEvent event;
        bool found = false;
        event.thread = DWORD(HexAfter(line, "(thread ", &found));
        auto last = watch.lastRaised.find(event.thread);
        if (found && last != watch.lastRaised.end()) event = last->second;
        event.thread = DWORD(HexAfter(line, "(thread "));
        event.unhandled = true;
        event.said = line;
        events.push_back(event);
        return;
    }
    // "pid:tid:class:channel:function text", pid and tid in hex.
    char* end = nullptr;
    DWORD pid = DWORD(std::strtoul(line.c_str(), &end, 16));
    if (end == line.c_str() || *end != ':') return;
    const char* rest = end + 1;
    DWORD thread = DWORD(std::strtoul(rest, &end, 16));
    if (end == rest || *end != ':') return;
    const std::string text = end + 1;
    if (text.compare(0, 34, "trace:seh:dispatch_exception code=") == 0) {
        WineEvent& raised = watch.lastRaised[thread];
        raised = WineEvent();
        raised.pid = pid;
        raised.thread = thread;
        raised.known = true;
        raised.code = DWORD(HexAfter(text, "code="));
        raised.address = HexAfter(text, "addr=");
    } else if (text.compare(0, 30, "trace:seh:dispatch_exception  ") == 0 && watch.lastRaised.count(thread)) {
        WineEvent& raised = watch.lastRaised[thread];
        bool found = false;
        ULONG_PTR value = HexAfter(text, "info[0]=", &found);
        if (found) raised.access = value;
        value = HexAfter(text, "info[1]=", &found);
        if (found) {
            raised.data = value;
            raised.hasData = raised.code == EXCEPTION_ACCESS_VIOLATION || raised.code == EXCEPTION_IN_PAGE_ERROR;
        }
    } else if (text.compare(0, 8, "err:seh:") == 0 && text.find("ignoring exception") != std::string::npos) {
        auto last = watch.lastRaised.find(thread);
        WineEvent event = last != watch.lastRaised.end() ? last->second : WineEvent();
        event.pid = pid;
        event.thread = thread;
        event.unhandled = false;
        event.said = text;
        events.push_back(event);
    }
}

// The events in what Wine wrote since the last look.
std::vector<WineEvent> ReadWineLog(Watch& watch)
{
    std::vector<WineEvent> events;
    if (watch.wineLog.empty()) return events;
    HANDLE file = CreateFileW(watch.wineLog.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return events;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    if (ULONGLONG(size.QuadPart) < watch.logRead) {   // written anew (the run was started again)
        watch.logRead = 0;
        watch.partial.clear();
    }
    LARGE_INTEGER at = {};
    at.QuadPart = LONGLONG(watch.logRead);
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    std::string text = watch.partial;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
        watch.logRead += read;
    }
    CloseHandle(file);
    size_t start = 0;
    for (size_t newline = text.find('\n'); newline != std::string::npos; newline = text.find('\n', start)) {
        std::string line = text.substr(start, newline - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ReadWineLine(watch, line, events);
        start = newline + 1;
    }
    watch.partial = text.substr(start);
    return events;
}

// The faults the handler recorded since the last look; `lost` counts those the ring no longer holds.
std::vector<Record> TakeRecords(Watch& watch, LONG* lost)
{
    std::vector<Record> records;
    const LONG raised = g_raised;
    *lost = 0;
    if (raised - watch.taken > kRecords) {
        *lost = raised - kRecords - watch.taken;
        watch.taken = raised - kRecords;
    }
    for (LONG number = watch.taken; number < raised; ++number) {
        const Record& slot = g_records[number % kRecords];
        for (int wait = 0; wait < 200 && slot.seq != number + 1; ++wait) Sleep(1);   // still being written
        Record copy;
        std::memcpy(static_cast<void*>(&copy), const_cast<const Record*>(&slot), sizeof(copy));
        if (copy.seq == number + 1 && slot.seq == number + 1) records.push_back(copy);
    }
    watch.taken = raised;
    return records;
}

} // namespace

void WatchFaults()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_inside = TlsAlloc();
    Watch& watch = TheWatch();
    wchar_t log[MAX_PATH * 2] = {};
    DWORD n = GetEnvironmentVariableW(L"ZT_WINE_ERR", log, MAX_PATH * 2);
    if (n > 0 && n < MAX_PATH * 2) {
        watch.wineLog = log;
        if (watch.wineLog[0] == L'/') {   // a host path: Wine's Z: drive is the host's root
            for (wchar_t& c : watch.wineLog) if (c == L'/') c = L'\\';
            watch.wineLog = L"Z:" + watch.wineLog;
        }
    }
    AddVectoredExceptionHandler(1, OnException);
}

std::vector<std::string> TakeFaults()
{
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> guard(watch.lock);
    LONG lost = 0;
    std::vector<Record> records = TakeRecords(watch, &lost);
    std::vector<WineEvent> events = ReadWineLog(watch);
    std::vector<std::string> faults;
    const DWORD self = GetCurrentProcessId();
    for (const Record& record : records) {
        WineEvent* said = nullptr;
        for (WineEvent& event : events) {
            if (!event.used && event.pid == self && event.thread == record.thread && event.known &&
                event.address == record.address) {
                said = &event;
            }
        }
        ULONG_PTR base = 0;
        std::wstring file = ModuleFile(record.address, &base);
        if (said != nullptr || file.empty() || !SystemFile(file)) {
            if (said != nullptr) said->used = true;
            faults.push_back(Describe(record, said));
        }
    }
    for (const WineEvent& event : events) {
        if (!event.used) faults.push_back(Describe(watch, event));
    }
    if (lost > 0) faults.push_back(std::to_string(lost) + " faults more were raised than the watch keeps; not judged\n");
    return faults;
}

void ReportFaultsOnThisThread(void (*report)(const std::string& fault))
{
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> guard(watch.lock);
    watch.report = report;
    watch.reportingThread = GetCurrentThreadId();
}

void LookForFaults()
{
    Watch& watch = TheWatch();
    if (watch.report == nullptr || GetCurrentThreadId() != watch.reportingThread) return;
    bool news = g_raised != watch.taken;
    WIN32_FILE_ATTRIBUTE_DATA log = {};
    if (!news && !watch.wineLog.empty() && GetFileAttributesExW(watch.wineLog.c_str(), GetFileExInfoStandard, &log)) {
        news = (ULONGLONG(log.nFileSizeHigh) << 32 | log.nFileSizeLow) != watch.logRead;
    }
    if (!news) return;
    for (const std::string& fault : TakeFaults()) watch.report(fault);
}

void NoteStartedProgram(DWORD pid, const std::wstring& exe)
{
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> guard(watch.lock);
    watch.programs[pid] = exe;
}

} // namespace zt::test
