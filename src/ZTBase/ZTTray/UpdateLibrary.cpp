// Calls into the suite's update library (see UpdateLibrary.h).
#include "UpdateLibrary.h"

#include <cmath>
#include <cstring>

#include "FunLib.h"
#include "SuiteLibrary.h"
#include "records/UpdateRecords.h"

using namespace UpdateRecords;

namespace {

template <typename Fn>
Fn EntryOf(const char* name) {
    return reinterpret_cast<Fn>(CSuiteLibrary::Entry(L"ZTUpdate.dll", name));
}

// A text field of a record or buffer, read no further than its size, a leading UTF-8
// byte-order mark dropped, widened through the system's code page.
CString Widen(const char* field, size_t size) {
    std::string text(field, strnlen(field, size));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return CString(CFunLib::AnsiToWide(text));
}

UpdateTaskInfo InfoOf(const UpdateTaskState& record) {
    UpdateTaskInfo info;
    info.name = Widen(record.name, sizeof(record.name));
    info.url = Widen(record.url, sizeof(record.url));
    info.localPath = Widen(record.localPath, sizeof(record.localPath));
    info.digest = Widen(record.digest, sizeof(record.digest));
    info.stateText = Widen(record.stateText, sizeof(record.stateText));
    info.state = record.state;
    info.done = record.done;
    info.total = record.total;
    info.verified = record.verified != 0;
    info.resumed = record.resumed != 0;
    info.restart = record.restart != 0;
    return info;
}

}  // namespace

int CUpdateLibrary::Query(const std::string& serverUrl, const std::string& currentVersion) {
    auto query = EntryOf<QueryUpdateFn>("DozQueryUpdate");
    int detail = 0;
    return query ? query(serverUrl.c_str(), currentVersion.c_str(), &detail) : FAILED;
}

CString CUpdateLibrary::NewVersionInformation() {
    auto information = EntryOf<GetNewVersionInformationFn>("DozGetNewVersionInformation");
    int size = 0;
    if (!information || information(nullptr, &size) != 0 || size <= 0) return CString();
    // One zero byte more than asked for: the library may fill every byte it was given.
    std::vector<char> buffer(size_t(size) + 1, '\0');
    int given = size;
    if (information(buffer.data(), &given) != 0) return CString();
    return Widen(buffer.data(), size_t(size));
}

int CUpdateLibrary::Download(HANDLE finished) {
    auto download = EntryOf<DownloadUpdateFn>("DozDownloadUpdate");
    return download ? download(finished) : FAILED;
}

std::vector<UpdateTaskInfo> CUpdateLibrary::QueryTasks() {
    std::vector<UpdateTaskInfo> tasks;
    auto state = EntryOf<GetTasksStateFn>("GetTasksState");
    unsigned int size = 0;
    if (!state || state(nullptr, &size) != kTasksSizeWritten) return tasks;
    if (size == 0 || size % sizeof(UpdateTaskState) != 0) return tasks;
    std::vector<UpdateTaskState> records(size / sizeof(UpdateTaskState));
    if (state(records.data(), &size) != kTasksFilled) return tasks;
    for (const UpdateTaskState& record : records)
        tasks.push_back(InfoOf(record));
    return tasks;
}

int CUpdateLibrary::Apply() {
    auto apply = EntryOf<ApplyUpdateFn>("DozApplyUpdate");
    int detail = 0;
    return apply ? apply(&detail) : FAILED;
}

void CUpdateLibrary::Cancel() {
    if (auto cancel = EntryOf<UpdateCancelFn>("DozUpdateCancel")) cancel();
}

void CUpdateLibrary::Destroy() {
    if (auto destroy = EntryOf<DestroyUpdaterFn>("DozDestroyUpdater")) destroy();
}

int CUpdateLibrary::DownloadPercent(int done, int total) {
    if (total <= 0 || done <= 0) return 0;
    double percent = std::ceil(double(done) * 100.0 / double(total));
    return percent >= 100.0 ? 100 : int(percent);
}
