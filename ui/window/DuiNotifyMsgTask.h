// A notification queued for the notification box ("dlg_notifymsg"): on the UI thread it makes
// sure the box exists, fills it with the text, title, kind and icon, and shows it.
#pragma once

#include "platform/Platform.h"

#include "core/TaskQueue.h"

class CDlgBase;

class CDuiNotifyMsgTask : public RadIrurar::IBaseTask {
public:
    enum { TASK_TYPE = 2 };

    // typeBits: the low four bits the kind (0 to 9), the next four the icon.
    CDuiNotifyMsgTask(const CString& text, UINT typeBits, const CString& title, int delayMs,
                      int width, int height);

    const CString& GetText() const { return text_; }
    const CString& GetTitle() const { return title_; }
    UINT GetTypeBits() const { return typeBits_; }
    int GetDelay() const { return delayMs_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Which "notify.type.%u" control shows, and the image of "notify.icon".
    static UINT KindOf(UINT typeBits) { return typeBits & 0x0F; }
    static CString IconImageOf(UINT typeBits);

    // RadIrurar::IBaseTask:
    BOOL Run(TaskQueue* queue) override;

private:
    static CDlgBase* EnsureNotifyBox();

    UINT typeBits_;
    CString text_;
    CString title_;
    int width_;
    int height_;
    int delayMs_;
};
