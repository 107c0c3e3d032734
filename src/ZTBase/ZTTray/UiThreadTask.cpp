// Functions handed to the UI thread (see UiThreadTask.h).
#include "UiThreadTask.h"

#include "core/DuiSystem.h"

CUiThreadTask::CUiThreadTask(std::function<void()> work) : IBaseTask(TASK_TYPE), work_(std::move(work)) {
    SetUIThreadTask(TRUE);
}

void CUiThreadTask::Post(std::function<void()> work) {
    DuiSystem::QueueTask(new CUiThreadTask(std::move(work)));
}

BOOL CUiThreadTask::Run(TaskQueue*) {
    if (work_) work_();
    return TRUE;
}
