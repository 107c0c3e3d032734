// Hand-over records and command lines from a second copy, damaged: texts without terminators,
// fields filled to their ends, wrong ids and sizes, shared memory made first with the wrong size,
// and hostile command lines. The running copy's first dialog takes them as the program does and
// hands the command line to the program's main handler; nothing crashes or hangs, a record meant
// for this program that is refused leaves a log line, and what reaches a handler ends inside its
// fields. A start-up command line other than the two relaunch words never stops the start.
#include "MutationKit.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

#include "DuiHandlerMain.h"
#include "ZTTray.h"
#include "SystemScope.h"
#include "TestKit.h"
#include "core/HandOverMapping.h"
#include "core/HandOverRecord.h"
#include "window/DlgBase.h"

using namespace zt::robust;

namespace {

const DWORD kAppId = 11160;
const wchar_t kKey[] = L"RobustHandOverKey";

// The shared memory is one for the whole session: programs that write it take turns.
class HandOverTurn {
public:
    HandOverTurn() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\ZTHandOverTests")) {
        WaitForSingleObject(mutex_, 60000);
    }
    ~HandOverTurn() {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }

private:
    HANDLE mutex_;
};

// Keeps a copy of every hand-over record that reaches it, while it is valid.
class RecordKeeper : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT id, CString, UINT, WPARAM, LPARAM lParam) override {
        if (id == kHandOverControlId && lParam != 0) {
            records.emplace_back();
            memcpy(&records.back(), reinterpret_cast<const void*>(lParam), sizeof(HandOverRecord));
        }
        return 0;
    }
    std::vector<HandOverRecord> records;
};

bool EndsInside(const wchar_t* text, size_t units) {
    return wmemchr(text, 0, units) != nullptr;
}

// A command line a second copy could be started with: the program, then words that the running
// copy acts on, words it must pass by, and noise.
std::wstring HostileCommandLine(Rng& rng) {
    static const wchar_t* const kWords[] = {
        L"-ball",  L"0",      L"1",        L"-upgrade", L"show",   L"showui",
        L"\"",     L"\\",     L"-ball\t0", L"-BALL",    L"--ball", L"%s%n",
        L"-ball0", L"\x3000", L"\xD800",   L"\r\n",     L"-",      L"\"C:\\Program Files\\ZTTray.exe\""};
    std::wstring line = L"\"C:\\ZT\\ZTTray.exe\"";
    for (int i = 0, n = rng.Below(12); i < n; ++i) {
        std::wstring word = rng.Pick(kWords);
        if (word == L"-upgrade" && rng.Chance(80))
            word = L"-ball";  // a check starts a thread: fewer of those
        line +=
            std::wstring(size_t(1 + (rng.Chance(10) ? rng.Below(200) : 0)), rng.Chance(90) ? L' ' : L'\t') +
            word;
    }
    if (rng.Chance(10)) line.append(size_t(rng.Below(12000)), wchar_t(L'a' + rng.Below(26)));
    return line;
}

// The first dialog "dlg_main" with the program's main handler, over a skin with a key of its own.
class RobustHandOver : public testing::Test {
protected:
    RobustHandOver() {
        scratch_.WriteFile(L"xml\\resource.xml",
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                           "<res type=\"cfg\" name=\"appMutex\" value=\"" +
                               Utf8(kKey) +
                               "\"/>"
                               "<res type=\"cfg\" name=\"logfile\" value=\"robust.log\"/>"
                               "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
                               "<res type=\"cfg\" name=\"logFileSize\" value=\"1000000\"/></root>");
        system_ =
            std::make_unique<zt::test::SystemScope>(scratch_.Path(), L"xml\\resource.xml", 2052, kAppId);
        dialog_ = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg width=\"1\" height=\"1\" crbk=\"F0F0F0\"/>", nullptr, L"dlg_main",
            FALSE);
        main_ = new CDuiHandlerMain();
        main_->SetDialog(dialog_);
        DuiSystem::RegisterHandler(dialog_, main_, L"", FALSE);
        keeper_ = new RecordKeeper();
        (*system_)->AddHandler(keeper_);
    }

    // Writes the bytes into the shared memory (made here first at `size` bytes when not 0) and
    // sends the registered message to the first dialog; its answer.
    LRESULT Deliver(const std::string& bytes, DWORD size) {
        HANDLE mapping = size ? CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                                   RADIRURAR_HANDOVER_MAPPING)
                              : OpenHandOverMapping();
        if (mapping == nullptr) return -1;
        BYTE* view = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        MEMORY_BASIC_INFORMATION info = {};
        if (view) VirtualQuery(view, &info, sizeof(info));
        if (view) memcpy(view, bytes.data(), std::min<size_t>(bytes.size(), info.RegionSize));
        LRESULT answer = dialog_->SendMessage(DuiSystem::GetAppMessage(), kAppId, 0);
        if (view) UnmapViewOfFile(view);
        CloseHandle(mapping);
        return answer;
    }

    HandOverTurn turn_;
    zt::test::ScratchDir scratch_;
    std::unique_ptr<zt::test::SystemScope> system_;
    CDlgBase* dialog_ = nullptr;
    CDuiHandlerMain* main_ = nullptr;  // owned by the system object
    RecordKeeper* keeper_ = nullptr;   // owned by the system object
};

}  // namespace

TEST_F(RobustHandOver, DamagedRecordsAreTakenWithinTheirFieldsOrRefusedWithALogLine) {
    ASSERT_NE(dialog_, nullptr);
    LogTail log(scratch_.Path(L"robust.log"));
    MutationRun run("hand-over records", 400, &log);
    int escaped = 0;
    run.Run(
        [&](int, Rng& rng) {
            Outcome outcome;
            auto record = std::make_unique<HandOverRecord>();
            BuildHandOverRecord(*record, kKey, 0, kAppId, 1, HostileCommandLine(rng).c_str());
            std::string bytes(reinterpret_cast<const char*>(record.get()), sizeof(HandOverRecord));
            switch (rng.Below(5)) {
                case 0:  // texts without terminators
                    for (size_t at : {size_t(260), size_t(400)}) {
                        size_t end = at == 260 ? 388 : 20880;
                        if (rng.Chance(60))
                            std::fill(bytes.begin() + at, bytes.begin() + end, char('A' + rng.Below(26)));
                    }
                    break;
                case 1:  // ids, message and wParam
                    PutU32(bytes, rng.Chance(50) ? 256 : (rng.Chance(50) ? 388 : 392), EdgeValue(rng));
                    break;
                case 2:  // the tail and the bytes past the record
                    bytes.append(size_t(kHandOverMappingSize - bytes.size()), char(rng.Next()));
                    PutU32(bytes, 20880, EdgeValue(rng));
                    break;
                case 3:
                    MutateBytes(bytes, rng);
                    break;
                default:
                    break;
            }
            static const DWORD kWrongSizes[] = {1, 400, 4096, 20883, 20884, 41767, 65536};
            DWORD size = rng.Chance(10) ? rng.Pick(kWrongSizes) : 0;
            size_t before = keeper_->records.size();
            LRESULT answer = Deliver(bytes, size);
            const HandOverRecord* sent = reinterpret_cast<const HandOverRecord*>(bytes.data());
            bool forUs = bytes.size() >= sizeof(HandOverRecord) && wcsncmp(sent->key, kKey, 128) == 0 &&
                         sent->controlId != 0;
            outcome.rejected = forUs && answer != 1;
            if (keeper_->records.size() > before) {
                const HandOverRecord& got = keeper_->records.back();
                escaped += EndsInside(got.key, 128) && EndsInside(got.name, 64) &&
                                   EndsInside(got.data, 10240) && got.reserved == 0
                               ? 0
                               : 1;
                keeper_->records.clear();
            }
            return outcome;
        },
        true);
    EXPECT_EQ(0, escaped) << "records handed on with a text that runs past its field";
    EXPECT_TRUE(run.Unlogged().empty())
        << run.Unlogged().size() << " refused records left no log line, first: input "
        << (run.Unlogged().empty() ? 0 : run.Unlogged()[0]);
    EXPECT_LT(run.MemoryGrowth(), 16ll << 20);
}

TEST_F(RobustHandOver, HostileCommandLinesReachTheMainHandlerAndOnlyTheRelaunchWordsStopAStart) {
    ASSERT_NE(dialog_, nullptr);
    LogTail log(scratch_.Path(L"robust.log"));
    MutationRun run("command lines", 300, &log);
    int stopped = 0;
    run.Run(
        [&](int, Rng& rng) {
            Outcome outcome;
            std::wstring line = HostileCommandLine(rng);
            std::string bytes = Utf8(line);
            if (rng.Chance(30)) {
                MutateBytes(bytes, rng);
                line = Wide(bytes);
            }
            // The second copy's road: the whole command line handed to the running copy (this
            // program's first dialog), which passes it to the main handler.
            size_t before = keeper_->records.size();
            (*system_)->BroadcastToInstances(0, kAppId, 1, kKey, line.c_str());
            outcome.rejected = keeper_->records.size() == before;
            keeper_->records.clear();
            // The start-up road: the text after the program's name.
            // (A command line ends at its first zero.)
            std::wstring arguments = line.substr(std::min(line.size(), line.find(L' ') + 1)).c_str();
            if (arguments != L"" && arguments != L"showui")
                stopped +=
                    static_cast<CZTTrayApp*>(AfxGetApp())->RelaunchByCommandLine(arguments.c_str()) ? 1 : 0;
            return outcome;
        },
        true);
    EXPECT_EQ(0, stopped) << "start-up stopped for a command line other than the relaunch words";
    EXPECT_TRUE(run.Unlogged().empty())
        << run.Unlogged().size() << " command lines not handed over without a log line";
    EXPECT_LT(run.MemoryGrowth(), 16ll << 20);
}
