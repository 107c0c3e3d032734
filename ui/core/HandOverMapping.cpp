// The hand-over mapping with an access list that grants the current user alone, so that another
// user's processes can neither read the command line nor plant one.
#include "core/HandOverMapping.h"

#include "core/HandOverRecord.h"
#include "core/LogManager.h"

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

namespace {

// The access list this program gives the mapping: one entry, granting the current user alone.
BOOL GrantsCurrentUserAlone(HANDLE mapping) {
    std::vector<BYTE> user = CurrentUser();
    DWORD size = 0;
    GetKernelObjectSecurity(mapping, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<BYTE> descriptor(size);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    void* ace = nullptr;
    if (user.empty() || size == 0 ||
        !GetKernelObjectSecurity(mapping, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) ||
        !GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted) || !present ||
        acl == nullptr || acl->AceCount != 1 || !GetAce(acl, 0, &ace)) {
        return FALSE;
    }
    const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    return allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
           EqualSid(const_cast<DWORD*>(&allowed->SidStart), sid);
}

// The size of the memory really behind a view, whatever size was asked for.
SIZE_T ViewSize(const void* view) {
    MEMORY_BASIC_INFORMATION info = {};
    return VirtualQuery(view, &info, sizeof(info)) == sizeof(info) ? info.RegionSize : 0;
}

}  // namespace

HandOverView::~HandOverView() {
    if (view_ != nullptr) {
        UnmapViewOfFile(view_);
    }
    if (mapping_ != nullptr) {
        CloseHandle(mapping_);
    }
}

BOOL HandOverView::Open(LPCWSTR side) {
    mapping_ = OpenHandOverMapping();
    if (mapping_ == nullptr) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over memory %s cannot be opened, error %u",
                                    side, RADIRURAR_HANDOVER_MAPPING, unsigned(GetLastError()));
        return FALSE;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS && !GrantsCurrentUserAlone(mapping_)) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over memory %s refused, it is open to others",
                                    side, RADIRURAR_HANDOVER_MAPPING);
        return FALSE;
    }
    view_ = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view_ == nullptr) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over memory %s cannot be mapped, error %u",
                                    side, RADIRURAR_HANDOVER_MAPPING, unsigned(GetLastError()));
        return FALSE;
    }
    SIZE_T size = ViewSize(view_);
    if (size < sizeof(HandOverRecord)) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over memory %s refused, %u bytes hold no record",
                                    side, RADIRURAR_HANDOVER_MAPPING, unsigned(size));
        return FALSE;
    }
    return TRUE;
}

BOOL ReadHandOverRecord(HandOverRecord& record) {
    HandOverView view;
    if (!view.Open(L"Hand-over receiver")) {
        return FALSE;
    }
    memcpy(&record, view.Record(), sizeof(record));
    record.key[ARRAYSIZE(record.key) - 1] = 0;
    record.name[ARRAYSIZE(record.name) - 1] = 0;
    record.data[ARRAYSIZE(record.data) - 1] = 0;
    record.reserved = 0;
    return TRUE;
}

BOOL ClaimHandOverRecord() {
    HandOverView view;
    if (!view.Open(L"Hand-over receiver")) {
        return FALSE;
    }
    volatile LONG* id = reinterpret_cast<volatile LONG*>(&view.Record()->controlId);
    return InterlockedCompareExchange(id, 0, LONG(kHandOverControlId)) == LONG(kHandOverControlId);
}

BOOL IsHandOverRecordClaimed(const HandOverRecord& record) {
    const volatile uint32_t* id = &record.controlId;
    return *id != kHandOverControlId;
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
