// Rule texts from the rules database and the decoding of captured-event payloads.
#include "RulesData.h"

#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"

namespace {

const wchar_t kDatabaseName[] = L"notifyc.bin";
const wchar_t kSettingsName[] = L"Settings.ini";
const wchar_t kPasswordSection[] = L"RULES";
const wchar_t kPasswordKey[] = L"PASSWORD";

// The longest path Windows knows, in bytes; a longer length is not a path's.
const unsigned kMaxPathBytes = 32767 * 2;

// The most characters a payload text shows (the alert has room for a few lines); a longer
// text is cut there and ends with the mark, whatever the payload's size.
const size_t kMaxShownText = 1024;
const wchar_t kCutMark[] = L"\u2026";

// Payload types with a meaning of their own; every other type shows its value in hexadecimal.
enum PayloadType : uint8_t { kText1 = 1, kText2 = 2, kInteger = 4, kNoValue = 255 };

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// UTF-8 to UTF-16; false for a text that is not valid UTF-8.
bool Utf8ToWide(const std::string& text, std::wstring& out) {
    out.clear();
    if (text.empty()) return true;
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (size <= 0) return false;
    out.resize(size_t(size));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &out[0], size);
    return true;
}

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    Utf8ToWide(text, out);
    return out;
}

// Ends a text that was cut, never between the halves of a surrogate pair.
void MarkCut(std::wstring& text) {
    if (!text.empty() && IS_HIGH_SURROGATE(text.back())) text.pop_back();
    text += kCutMark;
}

// A payload walked from its start; `left` may go below zero when a string ran to the end.
struct PayloadCursor {
    const uint8_t* at;
    int left;

    // UTF-16 little-endian text up to its 16-bit zero, within the bytes left (a zero is assumed
    // after the last whole character), cut to what is shown; steps over it and its zero.
    std::wstring TakeString() {
        std::wstring text;
        int units = 0;
        for (int i = 0; left > 0 && i + 1 < left; i += 2, ++units) {
            wchar_t c = wchar_t(at[i] | at[i + 1] << 8);
            if (c == 0) break;
            if (text.size() < kMaxShownText) text.push_back(c);
        }
        if (size_t(units) > kMaxShownText) MarkCut(text);
        Skip(units * 2LL + 2);
        return text;
    }

    void Skip(long long bytes) {
        if (left > 0) at += bytes < left ? bytes : left;
        long long rest = left - bytes;
        left = rest < INT_MIN ? INT_MIN : int(rest);
    }
};

std::wstring IntegerText(const PayloadCursor& value) {
    uint32_t bits = 0;
    for (int i = 0; i < 4 && i < value.left; ++i)
        bits |= uint32_t(value.at[i]) << (8 * i);
    return std::to_wstring(int32_t(bits));
}

// Each byte as a signed 8-bit value widened to 32 bits, in upper-case hexadecimal, separated by
// blanks; a zero byte shows as "00". Only the bytes that fit the shown length are written.
std::wstring HexDumpText(const PayloadCursor& value) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (int i = 0; i < value.left; ++i) {
        if (text.size() >= kMaxShownText) {
            MarkCut(text);
            break;
        }
        if (i) text.push_back(L' ');
        uint32_t widened = uint32_t(int32_t(int8_t(value.at[i])));
        if (widened == 0) {
            text += L"00";
            continue;
        }
        wchar_t digits[8];
        int count = 0;
        for (; widened; widened >>= 4)
            digits[count++] = kDigits[widened & 0xF];
        while (count)
            text.push_back(digits[--count]);
    }
    return text;
}

std::wstring ValueText(uint8_t type, PayloadCursor value) {
    switch (type) {
        case kText1:
        case kText2:
            return value.TakeString();
        case kInteger:
            return IntegerText(value);
        default:
            return HexDumpText(value);
    }
}

}  // namespace

RulesData::RulesData() : RulesData(ProgramFolder()) {}

RulesData::RulesData(const std::wstring& folder) {
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base.push_back(L'\\');
    path_ = base + kDatabaseName;
    password_ = ReadPassword(base + kSettingsName);
}

RulesData::RulesData(const std::wstring& databasePath, const std::string& password)
    : password_(password), path_(databasePath) {}

RulesData::~RulesData() {
    SecureZeroMemory(&password_[0], password_.size());
}

std::wstring RulesData::ProgramFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            return path.substr(0, path.rfind(L'\\') + 1);
        }
        if (buffer.size() >= kMaxPathBytes) return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

std::string RulesData::ReadPassword(const std::wstring& settingsPath) {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(kPasswordSection, kPasswordKey, L"", value, 256, settingsPath.c_str());
    std::string password = WideToUtf8(value);
    SecureZeroMemory(value, sizeof(value));
    return password;
}

std::string RulesData::GetRuleDesc(int id) {
    return Lookup("rule_desc", id);
}
std::string RulesData::GetRuleApi(int id) {
    return Lookup("rule_api", id);
}
std::string RulesData::GetRuleFun(int id) {
    return Lookup("rule_fun", id);
}

std::string RulesData::Lookup(const char* table, int id) {
    // Read-only: a lookup never creates or changes the file; a missing file has no texts.
    WIN32_FILE_ATTRIBUTE_DATA file = {};
    if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &file)) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
        throw CppSQLite3Exception(SQLITE_CANTOPEN,
                                  "the rules database cannot be read, error " + std::to_string(error));
    }
    // SQLite takes a file of no bytes for a new, empty database; the rules file has lost its pages.
    if (file.nFileSizeLow == 0 && file.nFileSizeHigh == 0)
        throw CppSQLite3Exception(SQLITE_NOTADB, "the rules database is empty");
    CppSQLite3DB db;
    db.open(WideToUtf8(path_), SQLITE_OPEN_READONLY);
    char key[32] = {};
    size_t keyLength = password_.size() < sizeof(key) ? password_.size() : sizeof(key);
    password_.copy(key, keyLength);
    db.key(key, int(keyLength));
    SecureZeroMemory(key, sizeof(key));
    CheckOnce(db);
    if (!db.tableExists(table)) return std::string();
    // The rows of the id; the last one wins. The codec cannot tell a damaged page from a good
    // one: a text that is not UTF-8 is damage.
    CppSQLite3Statement select =
        db.compileStatement(std::string("select info from ") + table + " where id=?");
    select.bind(1, id);
    std::string answer;
    std::wstring checked;
    for (CppSQLite3Query query = select.execQuery(); !query.eof(); query.nextRow()) {
        answer = query.getStringField(0);
        if (!Utf8ToWide(answer, checked))
            throw CppSQLite3Exception(SQLITE_CORRUPT, std::string("damaged text in ") + table);
    }
    return answer;
}

// A damaged page may leave the b-tree readable with a row gone or changed; SQLite's quick check
// of the whole file (a few pages) tells that from a row that is not there.
void RulesData::CheckOnce(CppSQLite3DB& db) {
    if (checked_) return;
    CppSQLite3Query check = db.execQuery("pragma quick_check(1)");
    std::string verdict = check.eof() ? std::string("no answer") : std::string(check.getStringField(0));
    if (verdict != "ok") throw CppSQLite3Exception(SQLITE_CORRUPT, "the rules database is damaged: " + verdict);
    checked_ = true;
}

void RulesData::DecodeCapturedEvent(CapturedEventText& out, int descId, int apiId, int funId,
                                    unsigned pathBytes, const wchar_t* path, int payloadLength,
                                    const uint8_t* payload) {
    out = CapturedEventText();
    out.operation = Utf8ToWide(GetRuleApi(apiId));
    out.description = Utf8ToWide(GetRuleDesc(descId));
    out.function = Utf8ToWide(GetRuleFun(funId));
    out.processPath = DecodeProcessPath(pathBytes, path);
    DecodePayload(out, payloadLength, payload);
}

std::wstring RulesData::DecodeProcessPath(unsigned pathBytes, const wchar_t* path) {
    std::wstring text;
    if (!path || pathBytes > kMaxPathBytes) return text;
    for (unsigned i = 0; i < pathBytes / 2 && path[i]; ++i)
        text.push_back(path[i]);
    return text;
}

void RulesData::DecodePayload(CapturedEventText& out, int payloadLength, const uint8_t* payload) {
    out.firstString.clear();
    out.secondString.clear();
    out.valueText.clear();
    if (!payload || payloadLength <= 0) return;
    uint8_t type = payload[0];
    PayloadCursor cursor{payload + 1, payloadLength - 1};
    out.firstString = cursor.TakeString();
    if (type == kNoValue) return;
    out.secondString = cursor.TakeString();
    out.valueText = ValueText(type, cursor);
}
