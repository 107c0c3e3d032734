// The recording handler.
#include "RecordingHandler.h"

namespace zt::test {

namespace {

// The mouse filter messages (move to right up) carry the point's address in lParam.
const UINT kMouseFilterFirst = 7;
const UINT kMouseFilterLast = 12;

}  // namespace

// Logs each message, then keeps a copy in `received` in the order it came; returns 0 whatever the
// message.
LRESULT RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam,
                                       LPARAM lParam) {
    LogMessage(L"RecordingHandler", uID, strName, uMsg, wParam, lParam);
    ReceivedMessage message{uID, strName, uMsg, wParam, lParam, CPoint()};
    // Only messages 7 through 12 with a nonzero lParam have their point read from it; every other
    // message keeps the empty CPoint.
    if (uMsg >= kMouseFilterFirst && uMsg <= kMouseFilterLast && lParam != 0) {
        message.point = *reinterpret_cast<const CPoint*>(lParam);
    }
    received.push_back(message);
    return 0;
}

// Gives the earliest recorded message matching both name and msg, or nullptr when none does.
const ReceivedMessage* RecordingHandler::Find(const CString& name, UINT msg) const {
    for (const ReceivedMessage& message : received) {
        if (message.name == name && message.msg == msg) {
            return &message;
        }
    }
    return nullptr;
}

// Counts every match, so repeated messages each add one.
int RecordingHandler::Count(const CString& name, UINT msg) const {
    int count = 0;
    for (const ReceivedMessage& message : received) {
        count += (message.name == name && message.msg == msg) ? 1 : 0;
    }
    return count;
}

}  // namespace zt::test
