// The toolkit log as its files show it: line format, levels, line ends, UTF-8 text, rotation
// names and pruning, rotations within one second and writers on many threads.
#include "CoreTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;

// Reads in binary mode so CR LF pairs reach the test exactly as written; a missing file gives an
// empty string.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// folder must end with a backslash because the pattern is appended to it directly; the names are
// sorted, and a pattern that matches nothing gives an empty list.
std::vector<std::wstring> FileNames(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// The log switched on in a sub-folder of a scratch folder, switched off again at the end.
class LogWriter : public testing::Test {
protected:
    void SetUp() override {
        // Destroying first means each test starts from a fresh log object, whatever an earlier
        // test left behind; threshold 0 lets every level through.
        LogManager::Destroy();
        // A sub-folder of its own keeps the "tk*" pattern from matching anything but the log and
        // its back-ups.
        folder_ = dir_.Path() + L"logs\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"tk.log";
        Log()->SetLogFile(path_);
        Log()->SetThreshold(0);
    }
    void TearDown() override { LogManager::Destroy(); }

    static LogManager* Log() { return LogManager::Instance(); }

    // Every line of the log and of its back-ups.
    std::vector<std::wstring> AllLines() {
        std::vector<std::wstring> lines;
        // Files are read in name order, not in the order they were written, so callers only count
        // lines and never rely on their order across files.
        for (const std::wstring& name : FileNames(folder_, L"tk*")) {
            std::vector<std::wstring> more = ReadUtf8Lines(folder_ + name);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        return lines;
    }

    // The numbers of the lines "entry <n>" found, each once; duplicates counted apart.
    std::set<int> Entries(int& duplicates) {
        std::set<int> found;
        duplicates = 0;
        // Only DEBUG lines whose message is exactly "entry <n>" match; a torn or merged line
        // matches nothing and is missed here, which is why some tests also count all lines.
        std::wregex entry(L"^DEBUG \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\[\\d+\\] : entry (\\d+)$");
        for (const std::wstring& line : AllLines()) {
            std::wsmatch match;
            // insert reports false in second when the number is already in the set, so each repeat
            // of an entry counts as one duplicate.
            if (std::regex_match(line, match, entry) && !found.insert(std::stoi(match[1].str())).second) {
                ++duplicates;
            }
        }
        return found;
    }

    ScratchDir dir_;
    std::wstring folder_;
    std::wstring path_;
};

TEST_F(LogWriter, LinesCarryLabelTimeThreadAndMessage) {
    struct Case {
        int level;
        const wchar_t* label;
    };
    // Levels 1, 2, 4 and 8 carry their own labels; 3 and 16, which are none of these, are still
    // written and come out labelled DEBUG.
    const Case cases[] = {{1, L"DEBUG"}, {2, L"INFO"}, {3, L"DEBUG"}, {4, L"ERROR"}, {8, L"CRITICAL"}, {16, L"DEBUG"}};
    for (const Case& c : cases) {
        Log()->Log(c.level, L"level %d says %s", c.level, L"hello");
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(path_);
    ASSERT_EQ(std::size(cases), lines.size());
    // The bracketed id must be the id of the thread that wrote the line.
    std::wstring thread = L"[" + std::to_wstring(GetCurrentThreadId()) + L"] : ";
    std::wregex format(L"^([A-Z]+) (\\d{4})-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\[\\d+\\] : level \\d+ says hello$");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, format)) << testing::PrintToString(lines[i]);
        EXPECT_EQ(cases[i].label, match[1].str());
        EXPECT_NE(std::wstring::npos, lines[i].find(thread));
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_NE(std::wstring::npos, lines[0].find(std::to_wstring(now.wYear) + L"-"));
}

TEST_F(LogWriter, LevelsBelowTheThresholdAreDropped) {
    // With threshold 4, levels 1, 2 and 3 are dropped and 4 and 8 are kept, so a level passes when
    // it is numerically at least the threshold.
    Log()->SetThreshold(4);
    for (int level : {1, 2, 3, 4, 8}) {
        DuiSystem::WriteLog(level, L"level %d", level);
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(path_);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find(L"ERROR "));
    EXPECT_EQ(0u, lines[1].find(L"CRITICAL "));
}

TEST_F(LogWriter, LinesEndWithCrLfAndAMessagesOwnLineEndIsTheLinesEnd) {
    Log()->Log(1, L"end\n");
    Log()->Log(1, L"crlf\r\n");
    Log()->Log(1, L"next");
    std::string bytes = ReadBytes(path_);
    EXPECT_NE(std::string::npos, bytes.find(" : end\r\nDEBUG "));
    EXPECT_NE(std::string::npos, bytes.find(" : crlf\r\nDEBUG "));
    // The 9 bytes are " : next" (7) plus CR LF (2), so the last line ends in exactly one CR LF.
    EXPECT_EQ(" : next\r\n", bytes.substr(bytes.size() - 9));
    // No "\r\r" anywhere shows that a message ending in "\r\n" is not given a second CR.
    EXPECT_EQ(std::string::npos, bytes.find("\r\r"));
}

// A name from outside (a hand-over record, a skin, a payload) cannot plant a line of its own:
// every control character inside a message is shown escaped, and one entry is one line.
TEST_F(LogWriter, ControlCharactersInsideAMessageAreShownEscapedOnOneLine) {
    struct Case {
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {
        {L"x\nERROR 2026-01-01 00:00:00[1] : forged", L"x\\nERROR 2026-01-01 00:00:00[1] : forged"},
        {L"a\r\nb", L"a\\r\\nb"},
        {L"tab\there", L"tab\\there"},
        {L"esc\x1B[2Jbell\x07" L"del\x7F", L"esc\\x1B[2Jbell\\x07del\\x7F"},
        {L"two\n\n", L"two\\n\\n"},
        {L"\n", L"\\n"},
        {L"C:\\new\\路径", L"C:\\new\\路径"},
    };
    for (const Case& c : cases) {
        // Deleting the file before each case means the read below sees only this case's line; the
        // writer must create the file again.
        DeleteFileW(path_.c_str());
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s failed", c.name);
        std::vector<std::wstring> lines = ReadUtf8Lines(path_);
        ASSERT_EQ(1u, lines.size()) << ReadBytes(path_);
        // The comparison starts at the first " : ", skipping the label, time and thread id.
        EXPECT_EQ(std::wstring(L" : Create dialog ") + c.shown + L" failed",
                  lines[0].substr(lines[0].find(L" : "))) << ReadBytes(path_);
    }
}

TEST_F(LogWriter, ChineseTextIsWrittenAsUtf8AndLongMessagesAreCut) {
    const std::wstring chinese = L"扫描完成：发现 3 个漏洞";
    Log()->Log(4, L"%s", chinese.c_str());
    Log()->Log(4, L"%s", std::wstring(600, L'x').c_str());
    Log()->Log(4, L"after");
    std::vector<std::wstring> lines = ReadUtf8Lines(path_);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(chinese, lines[0].substr(lines[0].size() - chinese.size()));
    // 600 characters come out as 519 after " : "; the next line proves that writing carries on
    // normally after a cut.
    EXPECT_EQ(std::wstring(519, L'x'), lines[1].substr(lines[1].find(L" : ") + 3));
    EXPECT_NE(std::wstring::npos, lines[2].find(L" : after"));
    // Checks the raw bytes on disk as well, not only the decoded text.
    EXPECT_NE(std::string::npos, ReadBytes(path_).find("\xE6\x89\xAB\xE6\x8F\x8F"));   // 扫描
}

TEST_F(LogWriter, NothingIsWrittenOnceTheLogIsSwitchedOff) {
    LogManager::Destroy();
    // After Destroy, the fresh instance has no file, so it is off and writing creates nothing;
    // setting an empty path keeps it off.
    EXPECT_FALSE(Log()->IsEnabled());
    DuiSystem::WriteLog(8, L"lost");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path_.c_str()));
    Log()->SetLogFile(L"");
    DuiSystem::WriteLog(8, L"lost");
    EXPECT_FALSE(Log()->IsEnabled());
}

TEST_F(LogWriter, ARotatedFileGetsATimeStampedBackupBesideIt) {
    Log()->SetSizeLimit(LogManager::KilobytesToLimit(1));
    Log()->SetBackupCount(5);
    int written = 0;
    // Each entry is roughly 40 dots plus the line header, so a 1 KB limit rotates within a few
    // dozen entries; 100 is only a guard against looping forever.
    while (FileNames(folder_, L"tk.logbak.*").empty() && written < 100) {
        Log()->Log(1, L"entry %d %s", written++, std::wstring(40, L'.').c_str());
    }
    std::vector<std::wstring> backups = FileNames(folder_, L"tk.logbak.*");
    ASSERT_EQ(1u, backups.size());
    EXPECT_TRUE(std::regex_match(backups[0], std::wregex(L"tk\\.logbak\\.\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.log")))
        << testing::PrintToString(backups[0]);
    std::string backup = ReadBytes(folder_ + backups[0]);
    // The size is checked before a write, so the entry that crossed 1024 bytes stays in the old
    // file; the back-up is therefore just over 1 KB and less than one more line above it.
    EXPECT_GT(backup.size(), 1024u);
    EXPECT_LT(backup.size(), 1024u + 200u);
    std::vector<std::wstring> lines = ReadUtf8Lines(path_);
    ASSERT_EQ(1u, lines.size());   // the line that caused the rotation starts the new file
    // written - 1 is the last entry logged, which triggered the rotation and is the only line in
    // the new file.
    EXPECT_NE(std::wstring::npos, lines[0].find(L"entry " + std::to_wstring(written - 1) + L" "));
}

TEST_F(LogWriter, PruningKeepsTheNewestBackups) {
    struct Case {
        int keep;
        std::vector<std::wstring> left;   // of the old back-ups, besides the new one
    };
    // keep counts the new back-up too: with 2, only old4, the newest old file, is kept beside it;
    // with 0 none is left, not even the new one; with 9, all five old files stay.
    const Case cases[] = {{2, {L"tk.logbak.old4.log"}}, {0, {}}, {9, {L"tk.logbak.old0.log", L"tk.logbak.old1.log", L"tk.logbak.old2.log", L"tk.logbak.old3.log", L"tk.logbak.old4.log"}}};
    for (const Case& c : cases) {
        for (const std::wstring& name : FileNames(folder_, L"tk*")) {
            DeleteFileW((folder_ + name).c_str());
        }
        // The high part is raised by one for each file, so old0 gets the earliest last-write time
        // and old4 the latest.
        FILETIME stamp = {0x10000000, 0x01D00000};
        for (int i = 0; i < 5; ++i) {   // old0 is the oldest
            std::wstring name = folder_ + L"tk.logbak.old" + std::to_wstring(i) + L".log";
            dir_.WriteFile(L"logs\\tk.logbak.old" + std::to_wstring(i) + L".log", "old\r\n");
            // The file is reopened only to set its last-write time, which is the third time
            // argument of SetFileTime.
            HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            stamp.dwHighDateTime += 1;
            SetFileTime(file, nullptr, nullptr, &stamp);
            CloseHandle(file);
        }
        // One byte in tk.log is enough for limit 0 to rotate it on the next entry.
        dir_.WriteFile(L"logs\\tk.log", "x");
        Log()->SetSizeLimit(0);
        Log()->SetBackupCount(c.keep);
        Log()->Log(1, L"rotating");
        std::vector<std::wstring> backups = FileNames(folder_, L"tk.logbak.*");
        std::vector<std::wstring> old;
        std::copy_if(backups.begin(), backups.end(), std::back_inserter(old),
                     [](const std::wstring& name) { return name.find(L".old") != std::wstring::npos; });
        EXPECT_EQ(c.left, old) << c.keep;
        EXPECT_EQ(c.keep == 0 ? 0u : 1u, backups.size() - old.size()) << c.keep;
        // After rotation the live log holds only the "rotating" line.
        EXPECT_EQ(1u, ReadUtf8Lines(path_).size());
    }
}

TEST_F(LogWriter, RotationsWithinOneSecondLoseNoLine) {
    Log()->SetSizeLimit(0);   // every entry after the first rotates
    // A high back-up count keeps pruning from deleting files whose lines are being counted.
    Log()->SetBackupCount(1000);
    const int kEntries = 300;
    // 300 rotations fall within very few seconds, so many back-ups share one time stamp; no loss
    // or repeat shows that a rotation never overwrites an earlier back-up of the same second.
    for (int i = 0; i < kEntries; ++i) {
        Log()->Log(1, L"entry %d", i);
    }
    int duplicates = 0;
    std::set<int> found = Entries(duplicates);
    EXPECT_EQ(size_t(kEntries), found.size());
    EXPECT_EQ(0, duplicates);
    EXPECT_FALSE(FileNames(folder_, L"tk.logbak.*").empty());
}

TEST_F(LogWriter, WritersOnManyThreadsLoseNoLine) {
    // A 4 KB limit makes rotations happen while the eight threads write; the numbers t * 150 + i
    // are distinct, from 0 to 1199.
    Log()->SetSizeLimit(LogManager::KilobytesToLimit(4));
    Log()->SetBackupCount(1000);
    const int kThreads = 8;
    const int kEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                DuiSystem::WriteLog(1, L"entry %d", t * kEach + i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    int duplicates = 0;
    std::set<int> found = Entries(duplicates);
    EXPECT_EQ(size_t(kThreads * kEach), found.size());
    EXPECT_EQ(0, duplicates);
    EXPECT_EQ(size_t(kThreads * kEach), AllLines().size());   // no torn or merged lines
}

// Another copy of the program (its own log writer, on a thread here) appends to the same log at
// the same time: no line of either is written over.
TEST_F(LogWriter, AnotherProgramWritingTheSameLogAtOnceLosesNoLine) {
    const int kEach = 5000;
    // The second writer appends raw lines with its own CR LF through AppendToLog, racing the log
    // object's own writes to the same file.
    std::thread other([this] {
        for (int i = 0; i < kEach; ++i) {
            LogManager::AppendToLog(path_, "other " + std::to_string(i) + "\r\n");
        }
    });
    for (int i = 0; i < kEach; ++i) {
        Log()->Log(1, L"entry %d", i);
    }
    other.join();
    int duplicates = 0;
    EXPECT_EQ(size_t(kEach), Entries(duplicates).size());
    EXPECT_EQ(0, duplicates);
    std::set<std::wstring> others;
    for (const std::wstring& line : AllLines()) {
        if (line.compare(0, 6, L"other ") == 0) others.insert(line);
    }
    EXPECT_EQ(size_t(kEach), others.size());
    // 10000 lines in total: any interleaving that tore or merged lines would change the count.
    EXPECT_EQ(size_t(2 * kEach), AllLines().size());   // no torn or merged lines
}

TEST(LogSettings, SizeLimitsAreComputedWideAndClamped) {
    struct Case {
        long long kilobytes;
        long long bytes;
    };
    // Conversion is done in 64 bits: 2097152 KB gives 2147483648, beyond a 32-bit int; negative
    // values clamp to 0, and LLONG_MAX gives the largest multiple of 1024 instead of overflowing.
    const Case cases[] = {{0, 0}, {1, 1024}, {1024, 1048576}, {2097152, 2147483648LL},
                          {-5, 0}, {LLONG_MAX, (LLONG_MAX / 1024) * 1024}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, LogManager::KilobytesToLimit(c.kilobytes)) << c.kilobytes;
    }
}

TEST(LogSettings, TheSkinsConfigurationTurnsTheLogOn) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                  "<res type=\"cfg\" name=\"logfile\" value=\"logs\\tk.log\"/>"
                  "<res type=\"cfg\" name=\"loglevel\" value=\"2\"/>"
                  "<res type=\"cfg\" name=\"logFileSize\" value=\"3000000\"/>"
                  "<res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/></root>");
    // Writing a file under logs creates that folder before the system starts logging into it.
    dir.WriteFile(L"logs\\keep.txt", "");
    {
        zt::test::SystemScope system(dir.Path(), L"xml\\resource.xml");
        DuiSystem::WriteLog(1, L"debug dropped");
        // Level 2 passes the configured level of 2, while level 1 is dropped.
        DuiSystem::WriteLog(2, L"info kept");
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"logs\\tk.log");
    ASSERT_EQ(1u, lines.size());   // the start and end lines are level 1
    EXPECT_NE(std::wstring::npos, lines[0].find(L"INFO "));
    EXPECT_NE(std::wstring::npos, lines[0].find(L" : info kept"));
    // One short line is far below a limit of 3000000, so no back-up exists.
    EXPECT_TRUE(FileNames(dir.Path() + L"logs\\", L"tk.logbak.*").empty());
    // Once the scope has ended the log is off, so this line is lost and the count stays 1.
    DuiSystem::WriteLog(8, L"after release");
    EXPECT_EQ(1u, ReadUtf8Lines(dir.Path() + L"logs\\tk.log").size());
}

TEST(LogSettings, WithoutALogFileNothingIsWritten) {
    LogManager::Destroy();
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                  "<res type=\"cfg\" name=\"loglevel\" value=\"0\"/></root>");
    // No logfile entry leaves the log off even with loglevel 0, so nothing is written anywhere.
    zt::test::SystemScope system(dir.Path(), L"xml\\resource.xml");
    DuiSystem::WriteLog(8, L"nowhere");
    EXPECT_FALSE(LogManager::Instance()->IsEnabled());
}

}  // namespace
