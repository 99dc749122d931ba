// One library call on a worker thread, so that the window never freezes.
//
// A call may block for 3 s (a short command), 15 s (a long read) or minutes
// (a port search over silent ports, a write of thousands of records). The
// user-interface thread shows a modal progress dialog saying what is being
// done while it waits; the dialog blocks all other input, so calls never
// overlap and run in the order the handlers make them, with the same results
// as a call on the user-interface thread. Every text of the dialog is the
// program's own (Chinese), never the toolkit's.
#pragma once

#include <atomic>
#include <functional>

#include <wx/string.h>

class wxWindow;

// Work made of counted steps (the records of a write): the worker counts
// them in `done` and looks at `stopRequested` between steps; the dialog shows
// the count, an estimate of the time left, and a Cancel button (also Esc and
// the window's close button) that sets `stopRequested`.
struct CountedWork {
    CountedWork(int total, wxString countFormat, wxString finishing)
        : total(total), countFormat(std::move(countFormat)), finishing(std::move(finishing)) {}

    const int total;
    const wxString countFormat; // printf form of done and total: "已写入 %d / %d 条记录"
    const wxString finishing;   // once every step is done: "正在读回…"
    std::atomic<int> done{0};
    std::atomic<bool> stopRequested{false};
};

// Runs `call` on a worker thread and returns its result. The progress dialog,
// titled with the program's name and saying `what` (with the elapsed time, or
// with the count of `counted`), appears only when the call takes longer than
// a blink.
int RunDeviceTask(wxWindow* parent, const wxString& what, const std::function<int()>& call,
                  CountedWork* counted = nullptr);

// True while a call runs (on the user-interface thread: inside RunDeviceTask,
// for handlers that its dialog's event loop runs meanwhile).
bool DeviceTaskRunning();

// "约 1 分 20 秒", "约 45 秒": the time left as the dialog says it.
wxString TimeLeftText(int seconds);
