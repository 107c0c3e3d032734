// Work that another thread hands to the UI thread: a function queued on the toolkit's task
// queue, which runs it on the first dialog's thread, the thread of every window the program
// opens at start-up. Queuing never waits for the UI thread.
#pragma once

#include <functional>

#include "core/TaskQueue.h"

class CUiThreadTask : public RadIrurar::IBaseTask {
public:
    enum { TASK_TYPE = 0x5501 };

    // Queues the work; it runs once, in the order it was queued, or never when the toolkit
    // stops first.
    static void Post(std::function<void()> work);

    // RadIrurar::IBaseTask:
    BOOL Run(TaskQueue* queue) override;

private:
    explicit CUiThreadTask(std::function<void()> work);

    std::function<void()> work_;
};
