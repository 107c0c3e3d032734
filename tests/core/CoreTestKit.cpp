// Helpers of the core tests.
#include "CoreTestKit.h"

#include <tlhelp32.h>
#include <zlib.h>


namespace zt::test {

// One wide string per line that ReadLines returns, each converted by FromUtf8 and kept in the same
// order; no lines in gives an empty vector.
std::vector<std::wstring> ReadUtf8Lines(const std::wstring& path) {
    std::vector<std::wstring> lines;
    for (const std::string& line : ReadLines(path)) {
        lines.push_back(FromUtf8(line));
    }
    return lines;
}

// The search is case-sensitive and stops at the first hit. An empty text is found in any line,
// since find returns 0 for it. An empty vector always gives false.
bool AnyLineContains(const std::vector<std::wstring>& lines, const std::wstring& text) {
    for (const std::wstring& line : lines) {
        if (line.find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

CString ExpandFromTable(const CString& text, const std::map<std::wstring, std::wstring>& table,
                        long long* lookups) {
    CString result = text;
    // Every name the expansion asks for is counted, whether the table has it or not; with a null
    // counter nothing is counted.
    ExpandStringReferences(result, [&](const CString& name, CString& value) {
        if (lookups) {
            ++*lookups;
        }
        // The key must match exactly, case included, because the map compares whole wide strings.
        auto it = table.find(name.Str());
        if (it == table.end()) {
            return false;
        }
        value = it->second.c_str();
        return true;
    });
    return result;
}

int ThreadCountOfThisProcess() {
    // A thread snapshot lists the threads of every process, so the loop keeps only those owned by
    // this process. The value -1 tells a failed snapshot apart from a count.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    THREADENTRY32 entry = {};
    // Thread32First fails unless dwSize is set first.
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

// Numbers are written little-endian, as ZIP headers store them: 0x1234 becomes the bytes 0x34,
// 0x12. Put32 writes its low half first.
void Put16(std::string& out, unsigned value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, unsigned long value) {
    Put16(out, unsigned(value & 0xFFFF));
    Put16(out, unsigned((value >> 16) & 0xFFFF));
}

}  // namespace

std::string RawDeflate(const std::string& data) {
    z_stream stream = {};
    // Window bits of -15 give raw deflate, with no zlib header or checksum. The buffer is sized by
    // deflateBound, so the single Z_FINISH call has room to finish, and total_out then trims the
    // buffer.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void ZipWriter::Add(const std::string& name, const std::string& stored, unsigned long crc,
                    unsigned long size, unsigned method) {
    // This is where the member's local header starts; the central entry written below points back
    // to it.
    unsigned long offset = static_cast<unsigned long>(m_out.size());
    // The fields from the version needed onward are written alike into the local header and into
    // the central entry.
    auto header = [&](std::string& to) {
        Put16(to, 20); Put16(to, 0); Put16(to, method);  // version, flags, method
        Put16(to, 0); Put16(to, 0x21);                   // time, date
        Put32(to, crc); Put32(to, static_cast<unsigned long>(stored.size()));
        Put32(to, size);
        Put16(to, unsigned(name.size())); Put16(to, 0);
    };
    Put32(m_out, 0x04034b50);
    header(m_out);
    m_out += name;
    m_out += stored;
    // The central entry adds a version-made-by field before the shared fields, and the disk,
    // attribute and offset fields after them.
    Put32(m_central, 0x02014b50);
    Put16(m_central, 20);
    header(m_central);
    Put16(m_central, 0); Put16(m_central, 0); Put16(m_central, 0);   // comment, disk, internal
    Put32(m_central, 0); Put32(m_central, offset);
    m_central += name;
    ++m_count;
}

// Finish works on a copy, so it may be called again and more members may be added afterwards. The
// end record gives the member count twice, the central size, and the central start, which is where
// the local data ends.
std::string ZipWriter::Finish() const {
    std::string out = m_out;
    out += m_central;
    Put32(out, 0x06054b50);
    Put16(out, 0); Put16(out, 0);
    Put16(out, m_count); Put16(out, m_count);
    Put32(out, static_cast<unsigned long>(m_central.size()));
    Put32(out, static_cast<unsigned long>(m_out.size()));
    Put16(out, 0);
    return out;
}

std::string BuildStoredZip(const std::vector<ZipMember>& members) {
    ZipWriter zip;
    for (const ZipMember& member : members) {
        // The checksum is taken over the untouched data, so a corrupt member's stored bytes no
        // longer match it. Empty data is never altered.
        unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(member.data.data()),
                                  uInt(member.data.size()));
        std::string data = member.data;
        if (member.corrupt && !data.empty()) {
            // The middle byte is changed; for four bytes that is the byte at index 2.
            data[data.size() / 2] ^= 0x5A;
        }
        zip.Add(member.name, data, crc, static_cast<unsigned long>(data.size()), 0);
    }
    return zip.Finish();
}

}  // namespace zt::test
