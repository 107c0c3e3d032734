// A control's toolkit message deferred through the task queue (its "taskmsg" switch): it runs
// later on the UI thread as an action task, unless the control or its dialog is gone by then.
#pragma once

#include "platform/Platform.h"

class CControlBase;

// data/size: what lParam points at, or null when lParam is a plain value. The task keeps its own
// copy of those bytes and hands the address of the copy on as lParam, since the sender's data is
// gone by the time the task runs.
void QueueControlTask(CControlBase& control, UINT id, UINT msg, WPARAM wParam, LPARAM lParam,
                      const void* data, size_t size);
