// What the core tests share: log reading, thread counting and a small writer of stored ZIP
// archives (fixture folders, scratch folders and the system object's scope come from the test kit).
#pragma once

#include "core/DuiSystem.h"
#include "core/DuiValues.h"
#include "SystemScope.h"
#include "TestKit.h"

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zt::test {

// A UTF-8 text file's lines; empty when it cannot be read.
std::vector<std::wstring> ReadUtf8Lines(const std::wstring& path);
// Whether any line contains the text.
bool AnyLineContains(const std::vector<std::wstring>& lines, const std::wstring& text);

// The text with its string references expanded from the table; lookups (when given) counts
// the names asked for.
CString ExpandFromTable(const CString& text, const std::map<std::wstring, std::wstring>& table,
                        long long* lookups = nullptr);

// Threads of this process, from the tool-help snapshot.
int ThreadCountOfThisProcess();

// Data deflated as a ZIP member stores it (raw deflate, no header).
std::string RawDeflate(const std::string& data);

// Writes a ZIP archive member by member: stored holds the member's bytes as they stand in the
// archive (method 0 stored, 8 deflated), crc and size describe the unpacked data.
class ZipWriter {
public:
    void Add(const std::string& name, const std::string& stored, unsigned long crc,
             unsigned long size, unsigned method);
    std::string Finish() const;

private:
    std::string m_out;
    std::string m_central;
    unsigned m_count = 0;
};

// One member of a stored (uncompressed) ZIP; corrupt flips a data byte after the checksum is taken.
struct ZipMember {
    std::string name;
    std::string data;
    bool corrupt = false;
};
std::string BuildStoredZip(const std::vector<ZipMember>& members);

}  // namespace zt::test
