// Notifications of CGridListCtrl to its parent window. They stand for the
// window messages WM_GRID_SORTED and WM_GRID_CELLEDITED with their wParam and
// lParam, and are processed synchronously by the parent's event handler (not
// propagated further): by the time the call that caused one returns, the
// parent has handled it.
//
//   EVT_GRID_SORTED      wParam = sorted column, lParam = 1 ascending, 0 descending
//   EVT_GRID_CELLEDITED  wParam = row, lParam = column of a committed, changed cell
//
// A handler may set a result (as a message handler returns one); the control
// does not look at it.
#pragma once

#include <wx/event.h>

constexpr int WM_GRID_SORTED = 0xA711;     // WM_APP + 10001
constexpr int WM_GRID_CELLEDITED = 0xA712; // WM_APP + 10002

class GridNotifyEvent : public wxEvent {
public:
    explicit GridNotifyEvent(wxEventType type = wxEVT_NULL, int winid = 0, int message = 0,
                             long wParam = 0, long lParam = 0)
        : wxEvent(winid, type), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

    int GetMessageId() const { return m_message; }
    long GetWParam() const { return m_wParam; }
    long GetLParam() const { return m_lParam; }
    long GetResult() const { return m_result; }
    void SetResult(long result) { m_result = result; }

    wxEvent* Clone() const override { return new GridNotifyEvent(*this); }

private:
    int m_message;
    long m_wParam;
    long m_lParam;
    long m_result = 0;
};

wxDECLARE_EVENT(EVT_GRID_SORTED, GridNotifyEvent);
wxDECLARE_EVENT(EVT_GRID_CELLEDITED, GridNotifyEvent);
