// One library call on a worker thread, so that the window never freezes.
//
// A call may block for 3 s (a short command), 15 s (a long read) or minutes
// (a port search over silent ports). The user-interface thread shows a modal
// progress dialog naming the operation while it waits; the dialog blocks all
// other input, so calls never overlap and run in the order the handlers make
// them, with the same results as a call on the user-interface thread.
#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// Runs `call` on a worker thread and returns its result. The progress dialog,
// titled with the operation `what` and showing the elapsed time, appears only
// when the call takes longer than a blink.
int RunDeviceTask(wxWindow* parent, const wxString& what, const std::function<int()>& call);
