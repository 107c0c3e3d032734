// The hand-over mapping with an access list that grants the current user alone, so that another
// user's processes can neither read the command line nor plant one.
#include "core/HandOverMapping.h"

#include "core/HandOverRecord.h"

#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        user.clear();
    }
    CloseHandle(token);
    return user;
}

}  // namespace

HANDLE OpenHandOverMapping() {
    std::vector<BYTE> user = CurrentUser();
    if (user.empty()) {
        return nullptr;
    }
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    std::vector<BYTE> acl(aclSize);
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(reinterpret_cast<PACL>(acl.data()), aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, FILE_MAP_ALL_ACCESS, sid) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE)) {
        return nullptr;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
    return CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0,
                              kHandOverMappingSize, RADIRURAR_HANDOVER_MAPPING);
}

BOOL ReadHandOverRecord(HandOverRecord& record) {
    HANDLE mapping = OpenHandOverMapping();
    if (mapping == nullptr) {
        return FALSE;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view == nullptr) {
        CloseHandle(mapping);
        return FALSE;
    }
    memcpy(&record, view, sizeof(record));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    record.key[ARRAYSIZE(record.key) - 1] = 0;
    record.name[ARRAYSIZE(record.name) - 1] = 0;
    record.data[ARRAYSIZE(record.data) - 1] = 0;
    record.reserved = 0;
    return TRUE;
}

namespace {

BOOL CopyField(wchar_t* field, size_t units, LPCWSTR text) {
    size_t length = text != nullptr ? wcslen(text) : 0;
    if (length >= units) {
        return FALSE;
    }
    memcpy(field, text, length * sizeof(wchar_t));
    field[length] = 0;
    return TRUE;
}

}  // namespace

BOOL BuildHandOverRecord(HandOverRecord& record, LPCWSTR key, UINT message, INT32 wParam,
                         INT32 lParam, LPCWSTR data) {
    memset(&record, 0, sizeof(record));
    record.controlId = kHandOverControlId;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    return CopyField(record.key, ARRAYSIZE(record.key), key) &&
           CopyField(record.data, ARRAYSIZE(record.data), data);
}
