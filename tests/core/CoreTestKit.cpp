// Helpers of the core tests.
#include "CoreTestKit.h"

#include <tlhelp32.h>
#include <zlib.h>


namespace zt::test {

std::vector<std::wstring> ReadUtf8Lines(const std::wstring& path) {
    std::vector<std::wstring> lines;
    for (const std::string& line : ReadLines(path)) {
        lines.push_back(FromUtf8(line));
    }
    return lines;
}

bool AnyLineContains(const std::vector<std::wstring>& lines, const std::wstring& text) {
    for (const std::wstring& line : lines) {
        if (line.find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

int ThreadCountOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
}

namespace {

void Put16(std::string& out, unsigned value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, unsigned long value) {
    Put16(out, unsigned(value & 0xFFFF));
    Put16(out, unsigned((value >> 16) & 0xFFFF));
}

}  // namespace

std::string BuildStoredZip(const std::vector<ZipMember>& members) {
    std::string out;
    std::string central;
    for (const ZipMember& member : members) {
        unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(member.data.data()),
                                  uInt(member.data.size()));
        std::string data = member.data;
        if (member.corrupt && !data.empty()) {
            data[data.size() / 2] ^= 0x5A;
        }
        unsigned long offset = static_cast<unsigned long>(out.size());
        auto header = [&](std::string& to) {
            Put16(to, 20); Put16(to, 0); Put16(to, 0);       // version, flags, stored
            Put16(to, 0); Put16(to, 0x21);                   // time, date
            Put32(to, crc); Put32(to, static_cast<unsigned long>(data.size()));
            Put32(to, static_cast<unsigned long>(data.size()));
            Put16(to, unsigned(member.name.size())); Put16(to, 0);
        };
        Put32(out, 0x04034b50);
        header(out);
        out += member.name;
        out += data;
        Put32(central, 0x02014b50);
        Put16(central, 20);
        header(central);
        Put16(central, 0); Put16(central, 0); Put16(central, 0);   // comment, disk, internal
        Put32(central, 0); Put32(central, offset);
        central += member.name;
    }
    unsigned long centralOffset = static_cast<unsigned long>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0); Put16(out, 0);
    Put16(out, unsigned(members.size())); Put16(out, unsigned(members.size()));
    Put32(out, static_cast<unsigned long>(central.size())); Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

}  // namespace zt::test
