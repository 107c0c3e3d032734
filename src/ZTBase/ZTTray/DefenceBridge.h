// The program's side of the suite's active defence: loads the defence library that fits the
// system's processor from the program's folder, opens its device, hands over its rule list and
// registers the captured-event callback. For each operation the library intercepts, the callback
// looks its texts up in the rules database, shows the alert "dlg_defence" on the library's thread
// and answers the user's verdict. Nothing the callback meets crosses into the library: a failed
// lookup shows an empty text, and an alert that cannot be shown answers block, not remembered.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "DuiHandlerDefence.h"

class RulesData;

class CDefenceBridge {
public:
    // The library's file for a processor architecture (GetNativeSystemInfo's).
    static LPCWSTR LibraryNameFor(WORD architecture);

    // The whole set-up from a folder (with its last backslash): the library beside it, the rules
    // database and Settings.ini beside it. Answers the library's entry that ends its capture
    // (never called), or null when the bridge stays off; the failure is in the suite's log.
    static void* Load(const std::wstring& folder);

    // The callback the library calls for each captured operation: 1 block, 0 allow; the int
    // behind `remember` (when there is one) gets 1 when the user asked to remember the choice.
    static int __cdecl OnCapturedEvent(int descId, int apiId, int funId, unsigned pathBytes,
                                       const wchar_t* path, int payloadLength, const uint8_t* payload,
                                       int* remember);

    // The alert for an event, run modally on the calling thread: 1 when blocking was chosen
    // plus 2 when remembering was chosen.
    static int ShowDefenceDialog(const DefenceEventInfo& info);

    // The program is ending: every open alert ends as its countdown would (its verdict is what it
    // shows), an alert about to open answers block, and the call returns once the library has
    // every answer, or after timeoutMs (FALSE, logged). On the UI thread, after its main loop.
    static BOOL EndOpenAlerts(DWORD timeoutMs);

    // The texts of an event; a rule text whose lookup failed stays empty (and is logged).
    static DefenceEventInfo ReadEvent(RulesData& rules, int descId, int apiId, int funId, unsigned pathBytes,
                                      const wchar_t* path, int payloadLength, const uint8_t* payload);
    // The text after the path's last backslash, the whole path when it has none.
    static std::wstring SoftwareName(const std::wstring& path);

private:
    static void* LoadEntries(HMODULE library);
};
