// A handler that logs and keeps every message that reaches it, for tests to look through.
#pragma once

#include "core/DuiHandler.h"

#include <vector>

namespace zt::test {

struct ReceivedMessage {
    UINT id;
    CString name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CPoint point;   // read through lParam for the mouse filter messages, while it is valid
};

class RecordingHandler : public CDuiHandler {
public:
    // CDuiHandler:
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // The first message of that control name and number, or null.
    const ReceivedMessage* Find(const CString& name, UINT msg) const;
    bool Got(const CString& name, UINT msg) const { return Find(name, msg) != nullptr; }
    int Count(const CString& name, UINT msg) const;

    std::vector<ReceivedMessage> received;
};

}  // namespace zt::test
