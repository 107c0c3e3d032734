// What the installed program starts, and in which order it talks to the suite's libraries, for
// each command line it can be given: an empty one (signal the service when its event exists,
// else start itself with "show" and the service with "-start"), "showui" (start itself with
// "show"), and any other ("show", "SHOWUI": run). A copy that runs keeps its main loop until it
// gets the quit message, and then clears the browser lock.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;

// The suite libraries' calls, in the order they were made ("<call> <arguments>").
std::vector<std::string> SuiteCalls(const InstallCopy& install)
{
    std::vector<std::pair<unsigned long long, std::string>> calls;
    for (const wchar_t* record : {L"ZeDuv.calls.txt", L"ZTBrowerLock.calls.txt"}) {
        for (const std::string& line : ReadLines(install.Path(record))) {
            size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            calls.emplace_back(std::strtoull(line.c_str(), nullptr, 10), line.substr(blank + 1));
        }
    }
    std::stable_sort(calls.begin(), calls.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.second);
    return out;
}

// The calls of one whole run, from start-up to the end of the main loop.
std::vector<std::string> WholeRun(const InstallCopy& install)
{
    std::string log = ToUtf8(install.Path(L"log\\ZTTray.log"));
    return {
        "InitLog " + log + "|ZTTray|0",
        "Info ZTTray|[ZTTray.cpp(126)] 正式运行",
        "Info ZTTray|[ZTTray.cpp(180)] 初始化锁定主页功能A",
        "InitialzeBrFunLib 1",
        "Info ZTTray|[ZTTray.cpp(187)] 初始化锁定主页功能B",
        "BrLibClear",
    };
}

// The full path of a process's program file (the query exists from Vista on, and under Wine).
std::wstring ImageOf(DWORD pid)
{
    const DWORD kQueryLimitedInformation = 0x1000;
    typedef BOOL(WINAPI * QueryImage)(HANDLE, DWORD, LPWSTR, PDWORD);
    static auto query = reinterpret_cast<QueryImage>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
    HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, pid);
    if (!process || !query) return std::wstring();
    wchar_t path[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    std::wstring image = query(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
    CloseHandle(process);
    return image;
}

// The running copies of the program from this install folder.
std::vector<DWORD> RunningCopies(const InstallCopy& install)
{
    std::vector<DWORD> pids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"ZTTray.exe") == 0 &&
            _wcsicmp(ImageOf(entry.th32ProcessID).c_str(), install.Path(L"ZTTray.exe").c_str()) == 0) {
            pids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return pids;
}

// Ends a running copy as its own exit does: the quit message to its main loop. TRUE when it
// ended with code 0 within the time.
bool QuitCopy(DWORD pid)
{
    HWND window = WaitForWindow(WindowQuery{L"", L"", pid, false}, kBound);
    if (!window) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!process) return false;
    PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process, kBound) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    else TerminateProcess(process, 1);
    CloseHandle(process);
    return code == 0;
}

// Waits until a copy started by the program is running, then ends it.
bool QuitStartedCopy(const InstallCopy& install)
{
    std::vector<DWORD> pids;
    if (!WaitUntil([&] { return !(pids = RunningCopies(install)).empty(); }, kBound)) return false;
    bool ended = pids.size() == 1;
    for (DWORD pid : pids) ended = QuitCopy(pid) && ended;
    return ended;
}

bool WaitForCalls(const InstallCopy& install, size_t count)
{
    return WaitUntil([&] { return SuiteCalls(install).size() >= count; }, kBound);
}

}  // namespace

struct Road {
    const wchar_t* args;
    bool endsAlone;      // the started copy ends by itself, having started another one
    const char* name;
};

class StartupRoad : public testing::TestWithParam<Road> {};

TEST_P(StartupRoad, RunsOnceWithTheSuiteCallsInOrder)
{
    const Road& road = GetParam();
    InstallCopy install;
    EXPECT_TRUE(UseOwnAppMutex(install, "ZTTrayTest-"));
    Process program = StartProgram(install.Path(L"ZTTray.exe"), road.args);
    ASSERT_TRUE(program.Started());
    if (road.endsAlone) {
        EXPECT_EQ(0u, program.Wait(kBound));
        ASSERT_TRUE(WaitForCalls(install, 5)) << "the copy started with \"show\" did not come up";
        EXPECT_TRUE(QuitStartedCopy(install));
    } else {
        ASSERT_TRUE(WaitForCalls(install, 5));
        EXPECT_EQ(STILL_ACTIVE, program.Wait(0)) << "a running copy keeps its main loop";
        EXPECT_TRUE(QuitCopy(program.Pid()));
    }
    EXPECT_EQ(WholeRun(install), SuiteCalls(install));
    EXPECT_TRUE(StubRecord(install, L"VARivazaz.exe").empty()) << "the service is started only for an empty command line";
    EXPECT_TRUE(RunningCopies(install).empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, StartupRoad, testing::Values(
    Road{L"show", false, "show"},
    Road{L"SHOWUI", false, "SHOWUI"},   // letter case matters: runs like any other word
    Road{L"showui", true, "showui"}),
    [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Both cases in one test: they share the system-wide event.
TEST(StartupRoad, EmptyCommandLineSignalsTheServiceOrStartsProgramAndService)
{
    HANDLE present = OpenEventW(SYNCHRONIZE, FALSE, L"Global\\ZTTray");
    ASSERT_EQ(nullptr, present) << "another program holds the relaunch event";

    {   // No event yet: the program starts itself with "show" and the service with "-start".
        InstallCopy install;
        EXPECT_TRUE(UseOwnAppMutex(install, "ZTTrayTest-"));
        Process program = StartProgram(install.Path(L"ZTTray.exe"));
        EXPECT_EQ(0u, program.Wait(kBound));
        EXPECT_TRUE(WaitUntil([&] { return !StubRecord(install, L"VARivazaz.exe").empty(); }, kBound));
        EXPECT_EQ(std::vector<std::string>{"-start"}, StubRecord(install, L"VARivazaz.exe"));
        ASSERT_TRUE(WaitForCalls(install, 5)) << "the copy started with \"show\" did not come up";
        EXPECT_TRUE(QuitStartedCopy(install));
        EXPECT_EQ(WholeRun(install), SuiteCalls(install));
    }
    {   // The event exists (the service made it): it is signalled and nothing is started.
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"Global\\ZTTray");
        ASSERT_TRUE(event);
        InstallCopy install;
        EXPECT_TRUE(UseOwnAppMutex(install, "ZTTrayTest-"));
        Process program = StartProgram(install.Path(L"ZTTray.exe"));
        EXPECT_EQ(0u, program.Wait(kBound));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 0)) << "the service was not signalled";
        Sleep(1000);   // anything started would have recorded by now
        EXPECT_TRUE(StubRecord(install, L"VARivazaz.exe").empty());
        EXPECT_TRUE(SuiteCalls(install).empty());
        EXPECT_TRUE(RunningCopies(install).empty());
        CloseHandle(event);
    }
}

TEST(StartupRoad, SecondCopyHandsItsCommandLineOverAndEnds)
{
    InstallCopy install;
    EXPECT_TRUE(UseOwnAppMutex(install, "ZTTrayTest-"));
    Process first = StartProgram(install.Path(L"ZTTray.exe"), L"show");
    ASSERT_TRUE(WaitForCalls(install, 5)) << "the first copy did not come up";

    Process second = StartProgram(install.Path(L"ZTTray.exe"), L"-ball 0");
    EXPECT_EQ(0u, second.Wait(kBound));
    std::wstring toolkitLog = install.Path(L"ZTTray\\RadIrurar.log");
    EXPECT_TRUE(WaitForLine(toolkitLog, "Command line:", kBound));
    bool wholeLine = false;
    for (const std::string& line : ReadLines(toolkitLog)) {
        if (line.find("Command line:") != std::string::npos && line.find("ZTTray.exe") != std::string::npos &&
            line.find("-ball 0") != std::string::npos) {
            wholeLine = true;
        }
    }
    EXPECT_TRUE(wholeLine) << "the whole command line, program path included, is logged";
    EXPECT_TRUE(WaitForLine(toolkitLog, "CDuiHandlerMain::OnDuiMessage:uID=100,", kBound))
        << "the first copy's main handler received it as control 100";
    std::vector<std::string> calls = SuiteCalls(install);
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Info ZTTray|[ZTTray.cpp(168)] 互斥量已存在"));
    EXPECT_EQ(STILL_ACTIVE, first.Wait(0)) << "the first copy goes on";
    EXPECT_TRUE(QuitCopy(first.Pid()));
}

// A skin without an "appMutex" value makes no mutex: a second copy runs beside the first and
// hands nothing over.
TEST(StartupRoad, WithoutAnAppMutexValueTwoCopiesRunSideBySide)
{
    InstallCopy install;
    std::wstring resource = install.Path(L"ZTTray\\xml\\resource.xml");
    std::string xml = ReadFileBytes(resource);
    const std::string marker = "name=\"appMutex\" value=\"";
    size_t at = xml.find(marker);
    ASSERT_NE(std::string::npos, at);
    at += marker.size();
    xml.erase(at, xml.find('"', at) - at);
    std::ofstream(ToUtf8(resource).c_str(), std::ios::binary) << xml;

    Process first = StartProgram(install.Path(L"ZTTray.exe"), L"show");
    ASSERT_TRUE(WaitForCalls(install, 5)) << "the first copy did not come up";
    Process second = StartProgram(install.Path(L"ZTTray.exe"), L"-ball 0");
    std::vector<DWORD> running;
    EXPECT_TRUE(WaitUntil([&] { return (running = RunningCopies(install)).size() == 2; }, kBound))
        << "the second copy runs too";
    EXPECT_TRUE(WaitForCalls(install, 10)) << "both copies started up fully";
    EXPECT_EQ(STILL_ACTIVE, second.Wait(0));
    for (const std::string& line : ReadLines(install.Path(L"ZTTray\\RadIrurar.log"))) {
        EXPECT_EQ(std::string::npos, line.find("Command line:")) << line;
        EXPECT_EQ(std::string::npos, line.find("OnDuiMessage:uID=100,")) << line;
    }
    for (DWORD pid : running) EXPECT_TRUE(QuitCopy(pid));
}

// Two copies started together: the one that holds the mutex may still be starting when the
// other hands over; the other's command line reaches its main handler all the same.
TEST(StartupRoad, TwoCopiesStartedAtOnceHandTheCommandLineToTheOne)
{
    InstallCopy install;
    EXPECT_TRUE(UseOwnAppMutex(install, "ZTTrayTest-"));
    Process a = StartProgram(install.Path(L"ZTTray.exe"), L"show");
    Process b = StartProgram(install.Path(L"ZTTray.exe"), L"-ball 0");
    std::wstring toolkitLog = install.Path(L"ZTTray\\RadIrurar.log");
    EXPECT_TRUE(WaitForLine(toolkitLog, "OnDuiMessage:uID=100,", kBound)) << "the command line was lost";
    std::vector<DWORD> running;
    EXPECT_TRUE(WaitUntil([&] { return (running = RunningCopies(install)).size() == 1; }, kBound));
    for (DWORD pid : running) EXPECT_TRUE(QuitCopy(pid));
    EXPECT_EQ(0u, a.Wait(kBound));
    EXPECT_EQ(0u, b.Wait(kBound));
}

namespace {

size_t LinesWith(const std::wstring& file, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : ReadLines(file)) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace

// Second copies started at once while one copy runs: each one's command line reaches the running
// copy's main handler, or the copy ends with exit code 3 and a log line saying it did not. While
// another program holds the hand-over memory at a size that holds no record, a second copy ends
// with 3 and says so too.
TEST(StartupRoad, SecondCopiesStartedAtOnceEachHandOverOrSaySo)
{
    InstallCopy install;
    EXPECT_TRUE(UseOwnAppMutex(install, "ZTTrayTest-"));
    Process first = StartProgram(install.Path(L"ZTTray.exe"), L"show");
    ASSERT_TRUE(WaitForCalls(install, 5)) << "the first copy did not come up";
    std::wstring toolkitLog = install.Path(L"ZTTray\\RadIrurar.log");
    const size_t kCopies = 4;
    std::vector<Process> copies;
    for (size_t i = 0; i < kCopies; ++i) copies.push_back(StartProgram(install.Path(L"ZTTray.exe"), L"-copy " + std::to_wstring(i)));
    size_t handedOver = 0, refused = 0;
    for (Process& copy : copies) {
        DWORD code = copy.Wait(90000);
        if (code == 0) {
            ++handedOver;
        } else {
            EXPECT_EQ(3u, code) << "a copy that could not hand over says so with its exit code";
            ++refused;
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return LinesWith(toolkitLog, "CDuiHandlerMain::OnDuiMessage:uID=100,") >= handedOver; }, kBound));
    EXPECT_EQ(handedOver, LinesWith(toolkitLog, "CDuiHandlerMain::OnDuiMessage:uID=100,"))
        << "every copy that ended with success, and no other, reached the main handler";
    EXPECT_EQ(refused, LinesWith(toolkitLog, "Broadcast to instances failed"));
    EXPECT_EQ(kCopies, LinesWith(toolkitLog, "Command line:"));
    EXPECT_GT(handedOver, 0u);

    // The memory's name is fixed between copies of the program; 4,096 bytes hold no record.
    HANDLE bad = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                    L"DF034858-1608-4147-0604-4A0CD86F6C9F");
    ASSERT_NE(nullptr, bad);
    EXPECT_NE(DWORD(ERROR_ALREADY_EXISTS), GetLastError()) << "made first by this test";
    Process blocked = StartProgram(install.Path(L"ZTTray.exe"), L"-ball 0");
    EXPECT_EQ(3u, blocked.Wait(kBound)) << "the command line was dropped: the copy must not report success";
    EXPECT_EQ(refused + 1, LinesWith(toolkitLog, "Broadcast to instances failed"));
    CloseHandle(bad);
    EXPECT_EQ(handedOver, LinesWith(toolkitLog, "CDuiHandlerMain::OnDuiMessage:uID=100,"));
    EXPECT_EQ(STILL_ACTIVE, first.Wait(0)) << "the first copy goes on";
    EXPECT_TRUE(QuitCopy(first.Pid()));
}
