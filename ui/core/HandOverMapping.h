// The shared memory of the second-instance hand-over, open to the current user only, and the
// bounded ways of writing and reading its record.
#pragma once

#include <windows.h>

#include <cstdint>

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

// The record's control id tells where a hand-over stands: kHandOverControlId while it is offered,
// kHandOverBeingTaken for the moment a running copy checks it is still the record it read, 0 once
// it was taken or its sender withdrew it. Only the sender writes a record, and only while it
// holds the senders' turn (HandOverSenderTurn) and the previous record is no longer offered.
const uint32_t kHandOverBeingTaken = 0xFFFFFFFFu;

// Copies the record out of the mapping (created or opened, then closed again) and makes it safe
// to read: every text ends inside its field and the reserved tail is zero. FALSE on failure.
BOOL ReadHandOverRecord(HandOverRecord& record);
// Takes the offered record, once, when it is still the one read (as ReadHandOverRecord gave it):
// FALSE when it was taken or withdrawn already, or another record took its place meanwhile. A
// copy that offered the record reads the mark, so an answer that comes too late is not taken for
// a refusal and the record is never handed over twice.
BOOL ClaimHandOverRecord(const HandOverRecord& read);
// TRUE once the record is no longer offered (taken, being taken, or withdrawn).
BOOL IsHandOverRecordClaimed(const HandOverRecord& record);

// The sender's side of a record in the mapping. Publish writes it whole and only then offers it;
// Withdraw ends the offer: TRUE when it was still offered (so nobody took it), FALSE when a
// running copy took it first (waiting out one that is taking it).
void PublishHandOverRecord(HandOverRecord& inView, const HandOverRecord& record);
BOOL WithdrawHandOverRecord(HandOverRecord& inView);
// TRUE once a running copy has taken the record (and not while it is still taking it).
BOOL IsHandOverRecordTaken(const HandOverRecord& inView);

// The senders' turn: copies that hand over at once take turns, so that each record is taken or
// withdrawn before the next one is written. A named mutex open to the current user alone.
class HandOverSenderTurn {
public:
    HandOverSenderTurn() = default;
    ~HandOverSenderTurn();
    HandOverSenderTurn(const HandOverSenderTurn&) = delete;
    HandOverSenderTurn& operator=(const HandOverSenderTurn&) = delete;

    // FALSE, with a log line naming `side`, when the turn did not come within the time.
    BOOL Take(DWORD timeoutMs, LPCWSTR side);

private:
    HANDLE mutex_ = nullptr;
    BOOL held_ = FALSE;
};
// Makes a record in place: the texts are copied with their terminators, or FALSE when one does
// not fit its field (nothing is cut: a cut command line could ask for something else).
BOOL BuildHandOverRecord(HandOverRecord& record, LPCWSTR key, UINT message, INT32 wParam,
                         INT32 lParam, LPCWSTR data);
