// The installed program started and ended again and again with work in flight: its timers, tasks
// queued by tray clicks, a defence alert waiting for an answer, a download and a vulnerability
// scan held up by the suite's slow stand-ins; and two copies started at once. Every run ends
// within the bound with exit code 0, leaves no process of its folder behind, answers the alert
// (the defence library's results file) and writes its last log line.
// Cycles: ZT_STRESS_CYCLES (50 in the full run), double starts: ZT_STRESS_DOUBLES (20).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;
const UINT kTrayCallback = WM_USER + 4;
const int kMenuWidth = 220;
const POINT kUpgradeButton = {342, 229};  // "升级" in "dlg_upgrade"

int EnvCount(const char* name, int ciCount) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : ciCount;
}

SIZE SizeOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

HWND Sized(DWORD pid, LPCWSTR className, int width, int height, bool visibleOnly) {
    for (HWND window : FindWindows(WindowQuery{className, L"", pid, visibleOnly})) {
        SIZE size = SizeOf(window);
        if (size.cx == width && size.cy == height) return window;
    }
    return nullptr;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = wchar_t(towlower(c));
    return text;
}

// Processes whose program file lies in the folder.
std::vector<DWORD> ProcessesIn(const std::wstring& folder) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    std::wstring prefix = Lower(folder);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {0};
        if (GetModuleFileNameExW(process, nullptr, path, MAX_PATH) &&
            Lower(path).compare(0, prefix.size(), prefix) == 0)
            found.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

class ShutdownStress : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UseOwnAppMutex(install_, "ZTTrayStress-"));
        Write(L"VAZuduzazEva.script.txt",
              "event 1 1 101 201 1 C:\\Apps\\tool.exe|HKLM\\Run|tool|C:\\Apps\\tool.exe\r\n");
        Write(L"ZTUpdate.script.ini", "[script]\r\nquery=0\r\ntotal=1000\r\nstep=1\r\ntickMs=1000\r\n");
        Write(L"ZTLeak_X64.xml",
              "<?xml version=\"1.0\"?><leakrepair><scan delay=\"600000\" found=\"2\"/></leakrepair>");
        Write(L"ZTLeak_X86.xml",
              "<?xml version=\"1.0\"?><leakrepair><scan delay=\"600000\" found=\"2\"/></leakrepair>");
    }

    void TearDown() override {
        for (Process* process : {&program_, &other_}) {
            if (process->Started() && process->Wait(0) == STILL_ACTIVE) process->Kill();
        }
    }

    void Write(LPCWSTR file, const std::string& text) {
        std::ofstream(ToUtf8(install_.Path(file)).c_str(), std::ios::binary | std::ios::trunc) << text;
    }

    size_t Lines(LPCWSTR file) { return ReadLines(install_.Path(file)).size(); }

    // The last lines of the program's logs and of the stand-ins' call records, for a run that
    // did not end.
    std::string Tails() {
        std::string text;
        for (LPCWSTR file : {L"ZTTray\\RadIrurar.log", L"log\\ZTTray.log", L"ZTUpdate.calls.txt",
                             L"ZTLeak.calls.txt", L"VAZuduzazEva.calls.txt"}) {
            std::vector<std::string> lines = ReadLines(install_.Path(file));
            text += "\n--- " + ToUtf8(file) + "\n";
            for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
                text += lines[i] + "\n";
        }
        return text;
    }

    bool Up(Process& process, HWND& main) {
        return process.Started() &&
               WaitUntil([&] { return (main = MainWindow(process.Pid())) != nullptr; }, kBound);
    }

    // The tray menu's exit button, then "退出" in the exit question.
    bool ExitThroughTheMenu(DWORD pid, HWND main) {
        HWND menu = nullptr;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            SetCursorPos(600, 600);
            PostMessageW(main, kTrayCallback, 0, WM_RBUTTONUP);
            WaitUntil(
                [&] {
                    for (HWND window : FindWindows(WindowQuery{L"RadIrurarPopup", L"", pid, true}))
                        if (SizeOf(window).cx == kMenuWidth) menu = window;
                    return menu != nullptr;
                },
                kBound / 3);
        }
        if (!menu) return false;
        SIZE size = SizeOf(menu);
        ClickAt(menu, size.cx - 26, size.cy - 25);
        HWND question = nullptr;
        if (!WaitUntil([&] { return (question = Sized(pid, L"#32770", 380, 190, true)) != nullptr; }, kBound))
            return false;
        ClickAt(question, 228, 159);
        return true;
    }

    // One start with everything in flight, then the exit; the failures it met.
    void CycleUnderLoad(int cycle) {
        size_t verdicts = Lines(L"VAZuduzazEva.results.txt");
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        HWND main = nullptr;
        ASSERT_TRUE(Up(program_, main)) << "cycle " << cycle;
        DWORD pid = program_.Pid();
        ASSERT_TRUE(WaitUntil([&] { return Sized(pid, L"#32770", 400, 420, true) != nullptr; }, kBound))
            << "cycle " << cycle << ": the alert did not show";
        // A download: a second copy asks for the update dialog, whose button starts it.
        Process second = StartProgram(install_.Path(L"ZTTray.exe"), L"-upgrade");
        EXPECT_EQ(0u, second.Wait(kBound)) << "cycle " << cycle;
        HWND upgrade = nullptr;
        ASSERT_TRUE(
            WaitUntil([&] { return (upgrade = Sized(pid, L"#32770", 420, 260, true)) != nullptr; }, kBound));
        size_t tasks = Lines(L"ZTUpdate.calls.txt");
        WaitUntil(
            [&] {
                ClickAt(upgrade, kUpgradeButton.x, kUpgradeButton.y);
                return Lines(L"ZTUpdate.calls.txt") > tasks + 3;
            },
            kBound, 700);
        // The scan starts three seconds after the start and waits for the slow library.
        WaitUntil(
            [&] {
                return ReadFileBytes(install_.Path(L"ZTLeak.calls.txt")).find("Start 3") != std::string::npos;
            },
            kBound);
        // Tasks queued by tray clicks, still in flight when the exit comes.
        for (int i = 0; i < 5; ++i)
            PostMessageW(main, kTrayCallback, 0, WM_LBUTTONDOWN);
        ASSERT_TRUE(ExitThroughTheMenu(pid, main)) << "cycle " << cycle;
        DWORD started = GetTickCount();
        EXPECT_EQ(0u, program_.Wait(kBound)) << "cycle " << cycle << ": the program did not end" << Tails();
        EXPECT_LT(GetTickCount() - started, 15000u) << "cycle " << cycle;
        EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(install_.Dir()).empty(); }, kBound))
            << "cycle " << cycle << ": processes left behind";
        EXPECT_EQ(verdicts + 1, Lines(L"VAZuduzazEva.results.txt"))
            << "cycle " << cycle << ": the alert got no verdict";
        std::vector<std::string> log = ReadLines(install_.Path(L"ZTTray\\RadIrurar.log"));
        ASSERT_FALSE(log.empty());
        EXPECT_NE(std::string::npos, log.back().find("RadIrurar End"))
            << "cycle " << cycle << ": " << log.back();
    }

    InstallCopy install_;
    Process program_;
    Process other_;
};

}  // namespace

TEST_F(ShutdownStress, StartAndExitWithWorkInFlight) {
    int cycles = EnvCount("ZT_STRESS_CYCLES", 1);
    for (int cycle = 0; cycle < cycles && !HasFailure(); ++cycle)
        CycleUnderLoad(cycle);
    std::printf("[robust] shutdown under load: cycles %d, failures %d\n", cycles, HasFailure() ? 1 : 0);
}

TEST_F(ShutdownStress, TwoCopiesStartedAtOnceLeaveOneThatEndsCleanly) {
    Write(L"VAZuduzazEva.script.txt", "");
    int doubles = EnvCount("ZT_STRESS_DOUBLES", 1);
    for (int round = 0; round < doubles && !HasFailure(); ++round) {
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        other_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        ASSERT_TRUE(program_.Started() && other_.Started());
        // One of the two hands over and ends; the other stays.
        ASSERT_TRUE(WaitUntil(
            [&] { return program_.Wait(0) != STILL_ACTIVE || other_.Wait(0) != STILL_ACTIVE; }, kBound))
            << "round " << round << ": neither copy ended";
        Process& ended = program_.Wait(0) != STILL_ACTIVE ? program_ : other_;
        Process& stays = &ended == &program_ ? other_ : program_;
        EXPECT_EQ(0u, ended.Wait(0)) << "round " << round;
        EXPECT_EQ(DWORD(STILL_ACTIVE), stays.Wait(2000)) << "round " << round << ": both copies ended";
        HWND main = nullptr;
        ASSERT_TRUE(Up(stays, main)) << "round " << round;
        ASSERT_TRUE(ExitThroughTheMenu(stays.Pid(), main)) << "round " << round;
        EXPECT_EQ(0u, stays.Wait(kBound)) << "round " << round << ": the remaining copy did not end";
        EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(install_.Dir()).empty(); }, kBound))
            << "round " << round << ": processes left behind";
    }
    std::printf("[robust] double starts: rounds %d, failures %d\n", doubles, HasFailure() ? 1 : 0);
}
