// The shared memory of the second-instance hand-over, open to the current user only, and the
// bounded ways of writing and reading its record.
#pragma once

#include <windows.h>

struct HandOverRecord;

// Creates or opens the hand-over mapping; null on failure.
HANDLE OpenHandOverMapping();

// A view of the hand-over mapping that is known to hold a whole record: a mapping that another
// program made first is taken only when it is as large as the record and open to this user
// alone. The view and the mapping are released when the object ends, on every road.
class HandOverView {
public:
    HandOverView() = default;
    ~HandOverView();
    HandOverView(const HandOverView&) = delete;
    HandOverView& operator=(const HandOverView&) = delete;

    // FALSE, with a log line naming `side`, when the mapping cannot be opened or is not one
    // this program would have made.
    BOOL Open(LPCWSTR side);
    HandOverRecord* Record() const { return static_cast<HandOverRecord*>(view_); }

private:
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
};

// Copies the record out of the mapping (created or opened, then closed again) and makes it safe
// to read: every text ends inside its field and the reserved tail is zero. FALSE on failure.
BOOL ReadHandOverRecord(HandOverRecord& record);
// Marks the record in the mapping as taken by clearing its control id, once: FALSE when it was
// taken already. A copy that offered the record reads the mark, so an answer that comes too late
// is not taken for a refusal and the record is never handed over twice.
BOOL ClaimHandOverRecord();
// TRUE once a running copy has claimed the record.
BOOL IsHandOverRecordClaimed(const HandOverRecord& record);
// Makes a record in place: the texts are copied with their terminators, or FALSE when one does
// not fit its field (nothing is cut: a cut command line could ask for something else).
BOOL BuildHandOverRecord(HandOverRecord& record, LPCWSTR key, UINT message, INT32 wParam,
                         INT32 lParam, LPCWSTR data);
