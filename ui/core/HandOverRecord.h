// The fixed record a second copy of the program leaves in shared memory for the running copy.
// Its bytes are the same for 32- and 64-bit copies: fixed-width fields, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

#define RADIRURAR_HANDOVER_MAPPING L"DF034858-1608-4147-0604-4A0CD86F6C9F"
// The mutex that second copies take turns with (a name of its own beside the mapping's).
#define RADIRURAR_HANDOVER_SENDERS L"DF034858-1608-4147-0604-4A0CD86F6C9F.senders"

const uint32_t kHandOverMappingSize = 41768;
const uint32_t kHandOverControlId = 100;
// What the running copy's first dialog answers the registered message with when it took a record.
const uintptr_t kHandOverTaken = 1;

#pragma pack(push, 1)
struct HandOverRecord {
    wchar_t key[128];       // the sender's "appMutex" value
    uint32_t controlId;     // always 100
    wchar_t name[64];       // empty
    uint32_t message;
    int32_t wParam;         // the sender's application id
    int32_t lParam;
    wchar_t data[10240];    // the sender's command line
    uint32_t reserved;
};
#pragma pack(pop)

static_assert(sizeof(wchar_t) == 2, "the record holds UTF-16 text");
static_assert(sizeof(HandOverRecord) == 20884, "the record's layout is shared between copies");
static_assert(sizeof(HandOverRecord) <= kHandOverMappingSize, "the record fits the mapping");
static_assert(offsetof(HandOverRecord, key) == 0, "record layout");
static_assert(offsetof(HandOverRecord, controlId) == 256, "record layout");
static_assert(offsetof(HandOverRecord, name) == 260, "record layout");
static_assert(offsetof(HandOverRecord, message) == 388, "record layout");
static_assert(offsetof(HandOverRecord, wParam) == 392, "record layout");
static_assert(offsetof(HandOverRecord, lParam) == 396, "record layout");
static_assert(offsetof(HandOverRecord, data) == 400, "record layout");
static_assert(offsetof(HandOverRecord, reserved) == 20880, "record layout");
