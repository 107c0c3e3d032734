// What the core tests share: log reading, thread counting and a small writer of stored ZIP
// archives (fixture folders, scratch folders and the system object's scope come from the test kit).
#pragma once

#include "core/DuiSystem.h"
#include "SystemScope.h"
#include "TestKit.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace zt::test {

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

}  // namespace zt::test
