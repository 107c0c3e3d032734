// The suite's update library "ZTUpdate.dll", loaded from the program's folder: a query for a new
// version, its description, the download with its task records, the install, cancel and end.
// Every call may come from any thread; without the library each call answers failure.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

// One task record of the library, its texts widened.
struct UpdateTaskInfo {
    CString name;
    CString url;
    CString localPath;
    CString digest;
    CString stateText;
    int state = 0;
    int done = 0;
    int total = 0;
    BOOL verified = FALSE;
    BOOL resumed = FALSE;
    BOOL restart = FALSE;
};

class CUpdateLibrary {
public:
    enum { FAILED = -1 };

    static int Query(const std::string& serverUrl, const std::string& currentVersion);
    // The new version's description, or an empty text.
    static CString NewVersionInformation();
    // 0 when the download started; the library signals the event when it has ended.
    static int Download(HANDLE finished);
    // The library's tasks; empty when it has none or answers a size of no whole records.
    static std::vector<UpdateTaskInfo> QueryTasks();
    // 0 when the downloaded package passed its check and was installed.
    static int Apply();
    static void Cancel();
    static void Destroy();

    // The percentage done of a download: 0 while the total is not known, at most 100.
    static int DownloadPercent(int done, int total);
};
