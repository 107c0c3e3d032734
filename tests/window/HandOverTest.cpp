// The second-copy hand-over: two copies of a program under Wine, the second handing its command
// line to the first, also when both start at once; shared memory that another program made
// first with the wrong size or access; and forged records, read without running past them and
// never handed to the handlers.
#include "WindowTestKit.h"

#include "window/DlgBase.h"
#include "core/HandOverMapping.h"
#include "core/HandOverRecord.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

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

std::wstring PeerProgram() {
    return TestProgramDir() + L"handover_peer.exe";
}

std::wstring ReceivedFile() {
    return TestProgramDir() + L"handover.received.txt";
}

std::wstring PeerLog() {
    return TestProgramDir() + L"fixtures\\skin\\peer.log";
}

size_t LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(HandOver, ASecondCopyHandsItsCommandLineToTheFirstAndEnds) {
    HandOverTurn turn;
    std::wstring peer = PeerProgram();
    std::wstring received = ReceivedFile();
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

// A running copy whose handler answers later than the sender waits for one window: the command
// line still arrives once, and the second copy reports that it was taken.
TEST(HandOver, ALateAnswerIsNotOfferedAgain) {
    HandOverTurn turn;
    DeleteFileW(ReceivedFile().c_str());
    Process first = StartProgram(PeerProgram(), L"-slow");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(ReceivedFile(), "ready", 30000));
    Process second = StartProgram(PeerProgram(), L"-ball 1");
    EXPECT_EQ(second.Wait(30000), 0u) << "the second copy saw its command line taken";
    std::vector<std::string> lines = ReadLines(ReceivedFile());
    EXPECT_EQ(LinesWith(lines, "-ball 1"), 1u) << "handed over once";
    first.Kill();
}

// An access list that grants the current user alone, as the program gives its mapping.
class UserOnlyAccess {
public:
    UserOnlyAccess() {
        HANDLE token = nullptr;
        DWORD size = 0;
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        GetTokenInformation(token, TokenUser, user_.data(), size, &size);
        CloseHandle(token);
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        InitializeAcl(reinterpret_cast<PACL>(acl_.data()), DWORD(acl_.size()), ACL_REVISION);
        AddAccessAllowedAce(reinterpret_cast<PACL>(acl_.data()), ACL_REVISION, FILE_MAP_ALL_ACCESS, sid);
        InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_.data()), FALSE);
        attributes_ = {sizeof(attributes_), &descriptor_, FALSE};
    }
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    std::vector<BYTE> user_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_;
    SECURITY_ATTRIBUTES attributes_;
};

// Sends the registered message to every window of a process, as a forged hand-over would;
// gives the answers.
std::vector<DWORD_PTR> SendAppMessageTo(DWORD pid) {
    std::vector<DWORD_PTR> answers;
    for (HWND window : FindWindows({L"", L"", pid, false})) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, DuiSystem::GetAppMessage(), kTestAppId, 0, SMTO_BLOCK, 5000, &answer);
        answers.push_back(answer);
    }
    return answers;
}

// Another program of the user makes the hand-over memory first, too small for the record or
// open to anyone: the running copy logs and ignores it, a second copy says it could not hand
// over and ends without a fault, and once the bad mapping is gone a second copy hands over.
TEST(HandOver, AMappingMadeFirstByAnotherProgramIsRefusedOnBothSides) {
    HandOverTurn turn;
    DeleteFileW(ReceivedFile().c_str());
    DeleteFileW(PeerLog().c_str());
    Process first = StartProgram(PeerProgram());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(ReceivedFile(), "ready", 30000));

    struct BadMapping {
        DWORD size;
        bool userOnly;
        const char* why;
    } cases[] = {
        {1, true, "hold no record"},
        {4096, true, "hold no record"},
        {20480, true, "hold no record"},
        {kHandOverMappingSize, false, "open to others"},
    };
    int handedOver = 0;
    for (const BadMapping& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        UserOnlyAccess access;
        HANDLE bad = CreateFileMappingW(INVALID_HANDLE_VALUE, c.userOnly ? access.Attributes() : nullptr,
                                        PAGE_READWRITE, 0, c.size, RADIRURAR_HANDOVER_MAPPING);
        ASSERT_NE(bad, nullptr);
        ASSERT_NE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)) << "made first by this test";
        void* badView = MapViewOfFile(bad, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        ASSERT_NE(badView, nullptr);

        size_t receiverLines = LinesWith(ReadLines(PeerLog()), "Hand-over receiver:");
        std::vector<DWORD_PTR> answers = SendAppMessageTo(first.Pid());
        ASSERT_FALSE(answers.empty());
        for (DWORD_PTR answer : answers) {
            EXPECT_EQ(answer, 0u) << "the running copy takes nothing from it";
        }
        std::vector<std::string> log = ReadLines(PeerLog());
        EXPECT_EQ(LinesWith(log, "Hand-over receiver:"), receiverLines + 1);
        EXPECT_NE(log.empty() ? std::string::npos : log.back().find(c.why), std::string::npos)
            << (log.empty() ? "" : log.back());

        Process refused = StartProgram(PeerProgram(), L"-ball 0");
        ASSERT_TRUE(refused.Started());
        EXPECT_EQ(refused.Wait(30000), 3u) << "the second copy reports that it could not hand over";
        EXPECT_NE(LinesWith(ReadLines(PeerLog()), "Broadcast to instances: hand-over memory"), 0u);

        UnmapViewOfFile(badView);
        CloseHandle(bad);
        Process normal = StartProgram(PeerProgram(), L"-ball " + std::to_wstring(c.size));
        ASSERT_TRUE(normal.Started());
        EXPECT_EQ(normal.Wait(30000), 0u) << "with the bad mapping gone, the hand-over works again";
        ++handedOver;
        EXPECT_TRUE(WaitForLine(ReceivedFile(), "-ball " + std::to_string(c.size), 10000));
    }
    EXPECT_EQ(LinesWith(ReadLines(ReceivedFile()), "id=100 name= msg=0 wParam=21160"), size_t(handedOver));
    EXPECT_EQ(first.Wait(0), DWORD(STILL_ACTIVE)) << "the first copy goes on";
    first.Kill();
}

// Two copies started together: one holds the mutex and is still starting when the other hands
// over; the other's command line still reaches it, once.
TEST(HandOver, TwoCopiesStartedAtOnceHandOverTheSecondsCommandLine) {
    HandOverTurn turn;
    DeleteFileW(ReceivedFile().c_str());
    Process a = StartProgram(PeerProgram(), L"-late -copy A");
    Process b = StartProgram(PeerProgram(), L"-late -copy B");
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(b.Started());
    ASSERT_TRUE(WaitForLine(ReceivedFile(), "id=100", 30000)) << "the command line was lost";
    std::vector<std::string> lines = ReadLines(ReceivedFile());
    ASSERT_EQ(LinesWith(lines, "id=100"), 1u) << "one hand-over";
    bool aRuns = a.Wait(0) == STILL_ACTIVE;
    Process& handing = aRuns ? b : a;
    EXPECT_EQ(handing.Wait(30000), 0u) << "the copy that handed over ends with success";
    EXPECT_EQ(LinesWith(lines, aRuns ? "-copy B" : "-copy A"), 1u) << "the other copy's command line";
    EXPECT_EQ(LinesWith(lines, "starting"), 1u);
    (aRuns ? a : b).Kill();
}

// Several second copies started at once take turns: each one's command line arrives exactly once,
// or the copy ends with exit code 3 and says so in the log; never both, never neither. Three
// rounds of six copies.
TEST(HandOver, SeveralCopiesStartedAtOnceEachHandOverOnceOrSaySo) {
    HandOverTurn turn;
    DeleteFileW(ReceivedFile().c_str());
    DeleteFileW(PeerLog().c_str());
    Process first = StartProgram(PeerProgram());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(ReceivedFile(), "ready", 30000));
    const int kRounds = 3;
    const int kCopies = 6;
    int handedOver = 0;
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Process> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.push_back(StartProgram(PeerProgram(), L"-copy " + std::to_wstring(round * kCopies + i) + L"."));
        }
        std::vector<DWORD> codes;
        for (Process& copy : copies) {
            codes.push_back(copy.Wait(90000));
        }
        std::vector<std::string> lines = ReadLines(ReceivedFile());
        for (int i = 0; i < kCopies; ++i) {
            SCOPED_TRACE(testing::Message() << "copy " << round * kCopies + i);
            size_t arrived = LinesWith(lines, "-copy " + std::to_string(round * kCopies + i) + ".");
            if (codes[size_t(i)] == 0) {
                EXPECT_EQ(arrived, 1u) << "the copy reported success: its command line arrives once";
                ++handedOver;
            } else {
                EXPECT_EQ(codes[size_t(i)], 3u) << "the copy ended, reporting that it could not hand over";
                EXPECT_EQ(arrived, 0u) << "a copy that reported failure handed nothing over";
                ++refused;
            }
        }
    }
    EXPECT_EQ(LinesWith(ReadLines(ReceivedFile()), "id=100 name= msg=0 wParam=21160"), size_t(handedOver));
    EXPECT_EQ(LinesWith(ReadLines(PeerLog()), "Broadcast to instances failed"), size_t(refused));
    EXPECT_GT(handedOver, 0);
    EXPECT_EQ(first.Wait(0), DWORD(STILL_ACTIVE)) << "the first copy goes on";
    first.Kill();
}

// A running copy that is still starting when a second copy hands over gets the command line
// once its first dialog exists.
TEST(HandOver, ASecondCopyWaitsForACopyThatIsStillStarting) {
    HandOverTurn turn;
    DeleteFileW(ReceivedFile().c_str());
    Process first = StartProgram(PeerProgram(), L"-late");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(ReceivedFile(), "starting", 30000));
    Process second = StartProgram(PeerProgram(), L"-ball 1");
    EXPECT_EQ(second.Wait(30000), 0u);
    std::vector<std::string> lines = ReadLines(ReceivedFile());
    EXPECT_EQ(LinesWith(lines, "-ball 1"), 1u) << "the command line was lost";
    EXPECT_EQ(first.Wait(0), DWORD(STILL_ACTIVE));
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
    HandOverRecord header;
    ASSERT_TRUE(BuildHandOverRecord(header, L"WindowTestKey", 0, 21160, 1, L""));
    memcpy(view_, &header, offsetof(HandOverRecord, data));
    EXPECT_EQ(Deliver(4242), 0) << "another application's id";
    ASSERT_EQ(Deliver(21160), 1);
    ASSERT_EQ(handler_->received.size(), 1u);
    EXPECT_EQ(handler_->received[0].id, 100u);
    ASSERT_EQ(handler_->lastRecord.size(), sizeof(HandOverRecord));
    HandOverRecord record;
    memcpy(&record, handler_->lastRecord.data(), sizeof(record));
    EXPECT_EQ(wcsnlen(record.data, ARRAYSIZE(record.data)), ARRAYSIZE(record.data) - 1);
    EXPECT_EQ(record.reserved, 0u);
}

// Only a second copy's command line reaches the handlers: a record of any other shape (the
// window-background exchange with an address-shaped wParam above all) is dropped and logged.
TEST_F(ForgedHandOver, RecordsOfAnyOtherShapeReachNoHandler) {
    struct Forged {
        const char* what;
        uint32_t controlId;
        const wchar_t* name;
        uint32_t message;
        int32_t wParam;
    } cases[] = {
        {"window background with an address", 905, L"skin.wnd", 0, int32_t(0x0012FF40)},
        {"window background, no name", 905, L"", 0, 21160},
        {"another control", 902, L"button.close", 2, 21160},
        {"command line with a name", 100, L"tray.icon", 0, 21160},
        {"command line with a message", 100, L"", 5, 21160},
        {"command line with another wParam", 100, L"", 0, int32_t(0x7FFE0000)},
    };
    for (const Forged& c : cases) {
        HandOverRecord record;
        ASSERT_TRUE(BuildHandOverRecord(record, L"WindowTestKey", c.message, c.wParam, 1, L"prog.exe -ball 0"));
        record.controlId = c.controlId;
        wcsncpy(record.name, c.name, ARRAYSIZE(record.name) - 1);
        memcpy(view_, &record, sizeof(record));
        EXPECT_EQ(Deliver(21160), 0) << c.what;
        EXPECT_TRUE(handler_->received.empty()) << c.what;
    }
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

// An offer made again (the answer to the first came too late for the sender) reaches no handler:
// the first delivery marked the record claimed, and the sender reads that mark.
TEST_F(ForgedHandOver, ARecordIsTakenOnce) {
    HandOverRecord record;
    ASSERT_TRUE(BuildHandOverRecord(record, L"WindowTestKey", 0, 21160, 1, L"prog.exe -upgrade"));
    memcpy(view_, &record, sizeof(record));
    EXPECT_EQ(Deliver(21160), 1);
    EXPECT_TRUE(IsHandOverRecordClaimed(*reinterpret_cast<HandOverRecord*>(view_)));
    EXPECT_EQ(Deliver(21160), 0);
    EXPECT_EQ(handler_->received.size(), 1u);
}

// The marks that keep a record from being handed over twice or to nobody: a running copy takes
// only the very record it read (another sender's record that took its place stays offered), a
// withdrawn offer is taken by nobody, and a sender learns that its record was taken even when it
// withdraws at the same moment.
TEST_F(ForgedHandOver, AClaimTakesOnlyTheRecordReadAndAWithdrawnOfferNobody) {
    HandOverRecord* inView = reinterpret_cast<HandOverRecord*>(view_);
    HandOverRecord one;
    HandOverRecord two;
    ASSERT_TRUE(BuildHandOverRecord(one, L"WindowTestKey", 0, 21160, 1, L"prog.exe -copy one"));
    ASSERT_TRUE(BuildHandOverRecord(two, L"WindowTestKey", 0, 21160, 1, L"prog.exe -copy two"));
    PublishHandOverRecord(*inView, one);
    HandOverRecord read;
    ASSERT_TRUE(ReadHandOverRecord(read));
    PublishHandOverRecord(*inView, two);   // the first offer was withdrawn, another one stands
    EXPECT_FALSE(ClaimHandOverRecord(read)) << "not the record that was read";
    EXPECT_FALSE(IsHandOverRecordClaimed(*inView)) << "the new record is still offered";
    ASSERT_TRUE(ReadHandOverRecord(read));
    EXPECT_TRUE(ClaimHandOverRecord(read));
    EXPECT_TRUE(IsHandOverRecordTaken(*inView));
    EXPECT_FALSE(WithdrawHandOverRecord(*inView)) << "its sender learns that it was taken";

    PublishHandOverRecord(*inView, one);
    ASSERT_TRUE(ReadHandOverRecord(read));
    EXPECT_TRUE(WithdrawHandOverRecord(*inView));
    EXPECT_FALSE(ClaimHandOverRecord(read)) << "a withdrawn offer is taken by nobody";
    EXPECT_EQ(Deliver(21160), 0);
    EXPECT_TRUE(handler_->received.empty());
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
