// The second-copy hand-over: two copies of a program under Wine, the second handing its command
// line to the first; and a forged record in the shared memory, read without running past it.
#include "WindowTestKit.h"

#include "window/DlgBase.h"
#include "core/HandOverMapping.h"
#include "core/HandOverRecord.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <cwchar>

using namespace zt::test;

namespace {

// The shared memory is one for the whole session: the tests that write it take turns.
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

TEST(HandOver, ASecondCopyHandsItsCommandLineToTheFirstAndEnds) {
    HandOverTurn turn;
    std::wstring peer = TestProgramDir() + L"handover_peer.exe";
    std::wstring received = TestProgramDir() + L"handover.received.txt";
    DeleteFileW(received.c_str());

    Process first = StartProgram(peer);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(received, "ready", 30000));
    Process second = StartProgram(peer, L"-ball 0 -upgrade");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(30000), 0u) << "the second copy hands over and ends";

    ASSERT_TRUE(WaitForLine(received, "id=100 name= msg=0 wParam=21160 data=", 10000));
    std::vector<std::string> lines = ReadLines(received);
    ASSERT_EQ(lines.size(), 2u) << "one hand-over";
    EXPECT_NE(lines[1].find("handover_peer.exe"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("-ball 0 -upgrade"), std::string::npos) << lines[1];
    EXPECT_EQ(first.Wait(0), DWORD(STILL_ACTIVE)) << "the first copy goes on";
    first.Kill();
}

class ForgedHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg width=\"1\" height=\"1\" crbk=\"F0F0F0\"/>", nullptr, L"", FALSE);
        ASSERT_NE(dialog_, nullptr);
        handler_ = new KeepingHandler;
        system_->AddHandler(handler_);
        mapping_ = OpenHandOverMapping();
        ASSERT_NE(mapping_, nullptr);
        view_ = static_cast<BYTE*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        if (view_ != nullptr) {
            UnmapViewOfFile(view_);
        }
        if (mapping_ != nullptr) {
            CloseHandle(mapping_);
        }
    }

    LRESULT Deliver(WPARAM appId) {
        return dialog_->SendMessage(DuiSystem::GetAppMessage(), appId, 0);
    }

    HandOverTurn turn_;
    WindowSystem system_;
    CDlgBase* dialog_ = nullptr;
    KeepingHandler* handler_ = nullptr;   // owned by the system object
    HANDLE mapping_ = nullptr;
    BYTE* view_ = nullptr;
};

TEST_F(ForgedHandOver, NoTerminatorAnywhereIsIgnoredWithoutHarm) {
    memset(view_, 'A', kHandOverMappingSize);
    EXPECT_EQ(Deliver(21160), 0) << "a key cut at its field's end is not this program's key";
    EXPECT_TRUE(handler_->received.empty());
}

TEST_F(ForgedHandOver, OversizedTextsAreCutAtTheirFieldsAndTheTailIsCleared) {
    memset(view_, 'A', kHandOverMappingSize);
    const wchar_t key[] = L"WindowTestKey";
    memcpy(view_, key, sizeof(key));
    EXPECT_EQ(Deliver(4242), 0) << "another application's id";
    ASSERT_EQ(Deliver(21160), 1);
    ASSERT_EQ(handler_->received.size(), 1u);
    EXPECT_EQ(handler_->received[0].id, 0x41414141u);
    EXPECT_EQ(handler_->received[0].name, CString(wchar_t(0x4141), 63));
    ASSERT_EQ(handler_->lastRecord.size(), sizeof(HandOverRecord));
    HandOverRecord record;
    memcpy(&record, handler_->lastRecord.data(), sizeof(record));
    EXPECT_EQ(wcsnlen(record.data, ARRAYSIZE(record.data)), ARRAYSIZE(record.data) - 1);
    EXPECT_EQ(record.reserved, 0u);
}

TEST_F(ForgedHandOver, OnlyTheFirstDialogTakesIt) {
    const wchar_t key[] = L"WindowTestKey";
    HandOverRecord record;
    ASSERT_TRUE(BuildHandOverRecord(record, key, 0, 21160, 1, L"prog.exe -ball 1"));
    memcpy(view_, &record, sizeof(record));
    CDlgBase* second = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"1\" height=\"1\" crbk=\"F0F0F0\"/>", nullptr, L"", FALSE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->SendMessage(DuiSystem::GetAppMessage(), 21160, 0), 0);
    EXPECT_TRUE(handler_->received.empty());
    EXPECT_EQ(Deliver(21160), 1);
    ASSERT_EQ(handler_->received.size(), 1u);
    EXPECT_EQ(handler_->received[0].id, 100u);
    EXPECT_EQ(handler_->received[0].wParam, WPARAM(21160));
}

TEST(HandOverRecordBuild, TextsThatDoNotFitAreRefusedNotCut) {
    HandOverRecord record;
    EXPECT_TRUE(BuildHandOverRecord(record, CString(L'k', 127), 0, 1, 1, CString(L'd', 10239)));
    EXPECT_EQ(record.key[127], 0);
    EXPECT_EQ(record.data[10239], 0);
    EXPECT_FALSE(BuildHandOverRecord(record, CString(L'k', 128), 0, 1, 1, L""));
    EXPECT_FALSE(BuildHandOverRecord(record, L"key", 0, 1, 1, CString(L'd', 10240)));
}

}  // namespace
