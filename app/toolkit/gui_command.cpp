/*
 * Posts toolkit clicks to the frame's command handlers as menu events; without a top-level parent
 * nothing is sent.
 */
#include "app/toolkit/gui_command.h"

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

void SendCommandToFrame(wxWindow* source, int commandId) {
    wxWindow* frame = wxGetTopLevelParent(source);
    if (!frame)
        return;
    wxCommandEvent event(wxEVT_MENU, commandId);
    event.SetEventObject(frame);
    wxPostEvent(frame, event);
}
