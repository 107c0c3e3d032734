// The hand-over mapping with an access list that grants the current user alone, so that another
// user's processes can neither read the command line nor plant one.
#include "core/HandOverMapping.h"

#include "core/HandOverRecord.h"
#include "core/LogManager.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The calling process's TOKEN_USER, read into a byte buffer: the first call only learns the size;
// the result is empty when the token cannot be opened or either read fails.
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

// Security attributes that grant the current user alone the given access.
class UserOnlySecurity {
public:
    explicit UserOnlySecurity(DWORD access) {
        user_ = CurrentUser();
        if (user_.empty()) {
            return;
        }
        // The SID points into user_, which is why the buffer is kept as a member. ready_ is TRUE
        // only when all four steps succeed, each running only if the one before it did.
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
        acl_.resize(aclSize);
        ready_ = InitializeAcl(reinterpret_cast<PACL>(acl_.data()), aclSize, ACL_REVISION) &&
                 AddAccessAllowedAce(reinterpret_cast<PACL>(acl_.data()), ACL_REVISION, access, sid) &&
                 InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
                 SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_.data()), FALSE);
        // attributes_ is filled in even when ready_ is FALSE, but Attributes() hides it then.
        attributes_ = {sizeof(attributes_), &descriptor_, FALSE};
    }
    // Null when the access list could not be made.
    SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

private:
    std::vector<BYTE> user_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    BOOL ready_ = FALSE;
};

}  // namespace

// A page-file-backed named mapping: when the name already exists, the existing object is opened
// instead and the attributes given here do not apply. Nothing is created when the user-only access
// list cannot be built.
HANDLE OpenHandOverMapping() {
    UserOnlySecurity security(FILE_MAP_ALL_ACCESS);
    if (security.Attributes() == nullptr) {
        return nullptr;
    }
    return CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0,
                              kHandOverMappingSize, RADIRURAR_HANDOVER_MAPPING);
}

namespace {

// The access list this program gives the mapping: one entry, granting the current user alone.
BOOL GrantsCurrentUserAlone(HANDLE mapping) {
    // The first GetKernelObjectSecurity call only sizes the buffer. A missing or null DACL, more
    // or fewer than one entry, a deny entry or another SID all read as FALSE.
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
    // The region is counted in whole pages from the view's start, so it can exceed the mapping's
    // requested size but never fall short of what the view covers.
    MEMORY_BASIC_INFORMATION info = {};
    return VirtualQuery(view, &info, sizeof(info)) == sizeof(info) ? info.RegionSize : 0;
}

}  // namespace

// The view is unmapped before the mapping handle that backs it is closed.
HandOverView::~HandOverView() {
    if (view_ != nullptr) {
        UnmapViewOfFile(view_);
    }
    if (mapping_ != nullptr) {
        CloseHandle(mapping_);
    }
}

// Steps run in this order: create or open the mapping, check its owner's access list, map all of
// it (size 0), then check that a whole record fits. On any failure the destructor releases
// whatever was already obtained.
BOOL HandOverView::Open(LPCWSTR side) {
    mapping_ = OpenHandOverMapping();
    if (mapping_ == nullptr) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over memory %s cannot be opened, error %u",
                                    side, RADIRURAR_HANDOVER_MAPPING, unsigned(GetLastError()));
        return FALSE;
    }
    // This depends on the last error left by the create call. A mapping that another process made
    // carries that process's access list, so only then is the list checked; one made here carries
    // ours.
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

namespace {

// Withdrawal retries every 5 ms for up to 2000 ms, which is at most 401 compare-exchanges with 400
// sleeps between them.
const DWORD kSettlePauseMs = 5;
const DWORD kSettleMs = 2000;   // the longest a running copy may take to check a record

// controlId is a 32-bit field, and it is viewed as a LONG so the Interlocked calls can act on the
// shared memory.
volatile LONG* ControlIdOf(HandOverRecord& record) {
    return reinterpret_cast<volatile LONG*>(&record.controlId);
}

// A volatile read, so each call fetches the id from the shared memory again.
LONG ControlIdNow(const HandOverRecord& record) {
    const volatile uint32_t* id = &record.controlId;
    return LONG(*id);
}

// Another process writes the shared record. Forcing the last unit of each string to zero keeps
// every string inside its array, and zeroing reserved makes copies compare equal with memcmp.
void CopySafely(HandOverRecord& record, const HandOverRecord& source) {
    memcpy(&record, &source, sizeof(record));
    record.key[ARRAYSIZE(record.key) - 1] = 0;
    record.name[ARRAYSIZE(record.name) - 1] = 0;
    record.data[ARRAYSIZE(record.data) - 1] = 0;
    record.reserved = 0;
}

}  // namespace

BOOL ReadHandOverRecord(HandOverRecord& record) {
    HandOverView view;
    if (!view.Open(L"Hand-over receiver")) {
        return FALSE;
    }
    CopySafely(record, *view.Record());
    return TRUE;
}

// While the mark says "being taken" the sender writes nothing: the copy compared here is stable.
BOOL ClaimHandOverRecord(const HandOverRecord& read) {
    HandOverView view;
    if (!view.Open(L"Hand-over receiver")) {
        return FALSE;
    }
    volatile LONG* id = ControlIdOf(*view.Record());
    // Offered moves to being taken only if it is offered now. A record that is already being
    // taken, taken or withdrawn fails here and is left unchanged.
    if (InterlockedCompareExchange(id, LONG(kHandOverBeingTaken), LONG(kHandOverControlId)) !=
        LONG(kHandOverControlId)) {
        return FALSE;
    }
    std::unique_ptr<HandOverRecord> now(new (std::nothrow) HandOverRecord);
    if (now != nullptr) {
        CopySafely(*now, *view.Record());
        // The copy's id is set back to the offered value, so it matches a record read while
        // offered, e.g. by ReadHandOverRecord, which copies the same way.
        now->controlId = kHandOverControlId;
    }
    BOOL same = now != nullptr && memcmp(now.get(), &read, sizeof(read)) == 0;
    // A match marks the record taken (0). A mismatch, or a failed allocation, puts the offer back
    // for another receiver.
    InterlockedExchange(id, same ? 0 : LONG(kHandOverControlId));
    return same;
}

// Any value but the offered id counts: being taken, taken, or withdrawn.
BOOL IsHandOverRecordClaimed(const HandOverRecord& record) {
    return ControlIdNow(record) != LONG(kHandOverControlId);
}

// A withdrawal also leaves 0, so this also reads TRUE after WithdrawHandOverRecord succeeds.
BOOL IsHandOverRecordTaken(const HandOverRecord& inView) {
    return ControlIdNow(inView) == 0;
}

// A record that a sender left offered (it ended without withdrawing it) is withdrawn first.
void PublishHandOverRecord(HandOverRecord& inView, const HandOverRecord& record) {
    WithdrawHandOverRecord(inView);
    BYTE* to = reinterpret_cast<BYTE*>(&inView);
    const BYTE* from = reinterpret_cast<const BYTE*>(&record);
    // Every byte except controlId is copied in two parts. The id is then set last with a full
    // barrier, so a receiver that sees it offered sees the whole record.
    const size_t id = offsetof(HandOverRecord, controlId);
    const size_t after = id + sizeof(record.controlId);
    memcpy(to, from, id);
    memcpy(to + after, from + after, sizeof(record) - after);
    InterlockedExchange(ControlIdOf(inView), LONG(record.controlId));
}

BOOL WithdrawHandOverRecord(HandOverRecord& inView) {
    // FALSE means this call withdrew nothing. That happens when the record was already 0 or
    // another value, or when it was still being taken after 2000 ms. A receiver that puts the
    // offer back lets the next try succeed.
    for (DWORD waited = 0;; waited += kSettlePauseMs) {
        LONG before = InterlockedCompareExchange(ControlIdOf(inView), 0, LONG(kHandOverControlId));
        if (before == LONG(kHandOverControlId)) {
            return TRUE;
        }
        if (before != LONG(kHandOverBeingTaken) || waited >= kSettleMs) {
            return FALSE;
        }
        Sleep(kSettlePauseMs);
    }
}

// ---- the senders' turn ----

HandOverSenderTurn::~HandOverSenderTurn() {
    if (held_) {
        ReleaseMutex(mutex_);
    }
    if (mutex_ != nullptr) {
        CloseHandle(mutex_);
    }
}

// A turn that the previous holder left without releasing it (it ended) is taken all the same.
BOOL HandOverSenderTurn::Take(DWORD timeoutMs, LPCWSTR side) {
    // When the access list cannot be built, Attributes() is null and the mutex gets default
    // security.
    UserOnlySecurity security(MUTEX_ALL_ACCESS);
    mutex_ = CreateMutexW(security.Attributes(), FALSE, RADIRURAR_HANDOVER_SENDERS);
    if (mutex_ == nullptr) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over turn %s cannot be opened, error %u",
                                    side, RADIRURAR_HANDOVER_SENDERS, unsigned(GetLastError()));
        return FALSE;
    }
    DWORD result = WaitForSingleObject(mutex_, timeoutMs);
    // An abandoned mutex still passes ownership to this thread, so it counts as held. A timeout or
    // a failed wait leaves held_ FALSE, and the destructor then releases nothing.
    held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (!held_) {
        LogManager::Instance()->Log(LOG_LEVEL_ERROR, L"%s: hand-over turn %s not given within %u ms",
                                    side, RADIRURAR_HANDOVER_SENDERS, unsigned(timeoutMs));
    }
    return held_;
}

namespace {

BOOL CopyField(wchar_t* field, size_t units, LPCWSTR text) {
    size_t length = text != nullptr ? wcslen(text) : 0;
    // Null text counts as empty. The length must leave room for the terminator: with 4 units,
    // "abc" fits and "abcd" is refused.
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
    // Zeroing first leaves name, reserved and every unused tail at zero, matching what CopySafely
    // produces when the record is read back.
    memset(&record, 0, sizeof(record));
    record.controlId = kHandOverControlId;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    // If key does not fit, data is not copied and the record is returned half built with FALSE.
    return CopyField(record.key, ARRAYSIZE(record.key), key) &&
           CopyField(record.data, ARRAYSIZE(record.data), data);
}
