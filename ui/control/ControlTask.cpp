// Queuing a control's message with a copy of the data it points at.
#include "control/ControlTask.h"

#include "control/ControlBase.h"
#include "control/ControlHost.h"
#include "control/DuiActionTask.h"
#include "core/DuiSystem.h"

#include <new>
#include <vector>

namespace {

// Holds the copied bytes; a base listed first, so they exist before the action task is built.
struct MessageCopy {
    MessageCopy(const void* data, size_t size)
        : bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size) {}
    std::vector<BYTE> bytes;
};

// The copied bytes live exactly as long as the task. The lParam given to the action task therefore
// points at valid bytes until the task is destroyed.
class CControlMessageTask : private MessageCopy, public CDuiActionTask {
public:
    CControlMessageTask(CDuiObject* object, UINT id, const CString& name, UINT msg, WPARAM wParam,
                        const void* data, size_t size, const CString& action, CDuiObject* sender)
        : MessageCopy(data, size),
          CDuiActionTask(object, id, name, msg, wParam, reinterpret_cast<LPARAM>(bytes.data()),
                         action, sender) {}
};

}  // namespace

void QueueControlTask(CControlBase& control, UINT id, UINT msg, WPARAM wParam, LPARAM lParam,
                      const void* data, size_t size) {
    CControlHost* host = control.GetParentDialog(TRUE);
    CDuiObject* dialog = host != nullptr ? host->GetHostObject() : nullptr;
    // Without data, the original lParam is queued as a plain value and nothing is copied.
    if (data == nullptr || size == 0) {
        DuiSystem::QueueActionTask(id, msg, wParam, lParam, control.GetName(), control.GetAction(),
                                   dialog, &control);
        return;
    }
    DuiSystem* system = DuiSystem::Instance();
    // Allocation cannot throw here. When there is no system or no memory, the message is logged
    // and dropped.
    CControlMessageTask* task = system == nullptr ? nullptr
        : new (std::nothrow) CControlMessageTask(dialog, id, control.GetName(), msg, wParam, data,
                                                 size, control.GetAction(), &control);
    if (task == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Queue message %u of control %s failed", msg,
                            (LPCWSTR)control.GetName());
        return;
    }
    // The task is added under the queue's lock before the signal, so a consumer woken by Signal
    // finds it.
    system->GetTaskQueue().AddTaskLocked(task);
    system->GetTaskQueue().Signal();
}
