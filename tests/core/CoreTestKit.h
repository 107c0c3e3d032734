// What the core tests share: the fixture folders beside the test program, scratch folders, log
// reading, thread counting and a small writer of stored ZIP archives.
#pragma once

#include "core/DuiSystem.h"
#include "TestKit.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace zt::test {

// A fixture folder copied beside the test program ("skin", "archive", "cycle", "plugin"),
// ending with a backslash.
std::wstring FixtureDir(const std::wstring& name);

// A UTF-8 text file's lines; empty when it cannot be read.
std::vector<std::wstring> ReadUtf8Lines(const std::wstring& path);
// Whether any line contains the text.
bool AnyLineContains(const std::vector<std::wstring>& lines, const std::wstring& text);

// Threads of this process, from the tool-help snapshot.
int ThreadCountOfThisProcess();

// One member of a stored (uncompressed) ZIP; corrupt flips a data byte after the checksum is taken.
struct ZipMember {
    std::string name;
    std::string data;
    bool corrupt = false;
};
std::string BuildStoredZip(const std::vector<ZipMember>& members);

// A system object over a skin root for the length of a test, released at the end.
class SystemScope {
public:
    SystemScope(const std::wstring& root, const std::wstring& resourceFile, DWORD langId = 2052);
    ~SystemScope();
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;

    DuiSystem& operator*() const { return *system_; }
    DuiSystem* operator->() const { return system_; }

private:
    DuiSystem* system_;
};

}  // namespace zt::test
