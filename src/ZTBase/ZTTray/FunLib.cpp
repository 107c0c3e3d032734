// CFunLib: the application's static helpers (see FunLib.h).
#include "FunLib.h"

#include <cctype>
#include <cwctype>
#include <vector>

namespace {

// Converts between code pages through UTF-16; an empty or failed conversion gives "".
std::wstring ToWide(UINT codePage, const std::string& text) {
    int n = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::vector<wchar_t> buffer(size_t(n) + 1, 0);
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, buffer.data(), n);
    return std::wstring(buffer.data());
}

std::string FromWide(UINT codePage, const std::wstring& text) {
    int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::vector<char> buffer(size_t(n) + 1, 0);
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.data(), n, nullptr, nullptr);
    return std::string(buffer.data());
}

// Bounds of one ReplaceAll: replacements that keep making new occurrences stop there.
const size_t kMaxReplacements = size_t(1) << 20;
const size_t kMaxLength = size_t(1) << 24;  // characters

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return 0;
}

// An access-allowed entry for a well-known account (authority NT, one or two sub-authorities).
bool AllowAccount(PACL acl, DWORD mask, DWORD rid0, DWORD rid1 = 0) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&nt, rid1 ? 2 : 1, rid0, rid1, 0, 0, 0, 0, 0, 0, &sid)) return false;
    bool added = AddAccessAllowedAce(acl, ACL_REVISION, mask, sid) != FALSE;
    FreeSid(sid);
    return added;
}

// The relaunch event's access list: the service and administrators may do anything with it,
// the user's programs may only signal it and wait on it.
bool BuildEventAcl(std::vector<BYTE>& storage) {
    storage.assign(512, 0);
    PACL acl = reinterpret_cast<PACL>(storage.data());
    if (!InitializeAcl(acl, DWORD(storage.size()), ACL_REVISION)) return false;
    const DWORD signal = EVENT_MODIFY_STATE | SYNCHRONIZE;
    return AllowAccount(acl, EVENT_ALL_ACCESS, SECURITY_LOCAL_SYSTEM_RID) &&
           AllowAccount(acl, EVENT_ALL_ACCESS, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS) &&
           AllowAccount(acl, signal, SECURITY_INTERACTIVE_RID) &&
           AllowAccount(acl, signal, SECURITY_AUTHENTICATED_USER_RID);
}

const char* const kSuffixes[] = {
    ".com",   ".cn",   ".com.cn", ".gov", ".net",  ".edu.cn", ".net.cn", ".org.cn", ".co.jp", ".gov.cn",
    ".co.uk", "ac.cn", ".edu",    ".tv",  ".info", ".ac",     ".ag",     ".am",     ".at",    ".be",
    ".biz",   ".bz",   ".cc",     ".de",  ".es",   ".eu",     ".fm",     ".gs",     ".hk",    ".in",
    ".info",  ".io",   ".it",     ".jp",  ".la",   ".md",     ".ms",     ".name",   ".nl",    ".nu",
    ".org",   ".pl",   ".ru",     ".sc",  ".se",   ".sg",     ".sh",     ".tc",     ".tk",    ".tv",
    ".tw",    ".us",   ".co",     ".uk",  ".vc",   ".vg",     ".ws",     ".il",     ".li",    ".nz",
};

}  // namespace

HANDLE CFunLib::CreateEventEx(LPCWSTR name) {
    std::vector<BYTE> acl;
    SECURITY_DESCRIPTOR sd;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), &sd, FALSE};
    HANDLE event = nullptr;
    if (BuildEventAcl(acl) && InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE)) {
        event = CreateEventW(&sa, FALSE, FALSE, name);
        if (!event && GetLastError() == ERROR_ACCESS_DENIED) {
            // Made by the service or an elevated copy: a user's copy may still signal it.
            event = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
            if (event) SetLastError(ERROR_ALREADY_EXISTS);
        }
    }
    if (!event) OutputDebugStringW(L"CFunLib::CreateEventEx Event Handle is NUll");
    return event;
}

std::wstring CFunLib::AnsiToWide(const std::string& text) {
    return ToWide(CP_ACP, text);
}

std::wstring CFunLib::AnsiToWide(const char* text) {
    return AnsiToWide(std::string(text ? text : ""));
}

std::string CFunLib::WideToAnsi(const std::wstring& text) {
    return FromWide(CP_ACP, text);
}

std::string CFunLib::AnsiToUtf8(const std::string& text) {
    return FromWide(CP_UTF8, ToWide(CP_ACP, text));
}

std::string CFunLib::Utf8ToAnsi(const std::string& text) {
    return FromWide(CP_ACP, ToWide(CP_UTF8, text));
}

std::wstring CFunLib::CopyWide(const std::wstring& text) {
    return text;
}

std::string CFunLib::UrlEncode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (isalnum(byte)) {
            out += ch;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

std::string CFunLib::UrlDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '+') {
            out += ' ';
        } else if (ch == '%' && i + 2 < text.size()) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string CFunLib::ToLowerA(const std::string& text) {
    std::string out(text);
    for (char& ch : out)
        ch = char(tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string CFunLib::ToUpperA(const std::string& text) {
    std::string out(text);
    for (char& ch : out)
        ch = char(toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::wstring CFunLib::ToLowerW(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& ch : out)
        ch = wchar_t(towlower(ch));
    return out;
}

std::wstring CFunLib::ToUpperW(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& ch : out)
        ch = wchar_t(towupper(ch));
    return out;
}

std::string CFunLib::GetDomainFromUrl(const std::string& url) {
    size_t slashes = url.find("//");
    size_t start = slashes == std::string::npos ? 0 : slashes + 2;
    size_t end = url.find('/', start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);

    size_t last = host.rfind('.');
    if (last == std::string::npos) return host;
    size_t before = last == 0 ? std::string::npos : host.rfind('.', last - 1);
    size_t chosen = last;
    if (before != std::string::npos) {
        std::string lastTwo = host.substr(before);
        for (const char* suffix : kSuffixes) {
            if (lastTwo.find(suffix) != std::string::npos) {
                chosen = before;
                break;
            }
        }
    }
    return host.substr(chosen + 1);
}

std::wstring CFunLib::ReplaceAll(const std::wstring& text, const std::wstring& search,
                                 const std::wstring& replacement) {
    std::wstring out(text);
    if (search.empty()) return out;
    // A replacement that holds the search text would be found again without end: then each
    // occurrence of the text is replaced once and the search goes on after it.
    bool fromStart = replacement.find(search) == std::wstring::npos;
    size_t at = out.find(search);
    for (size_t count = 0; at != std::wstring::npos; ++count) {
        if (count == kMaxReplacements || out.size() - search.size() + replacement.size() > kMaxLength) break;
        out.replace(at, search.size(), replacement);
        // Nothing matched before `at`, so the first occurrence now begins at most one search
        // length before it: searching from there finds what a search from the start finds.
        size_t back = search.size() - 1;
        at = out.find(search, fromStart ? (at > back ? at - back : 0) : at + replacement.size());
    }
    return out;
}
