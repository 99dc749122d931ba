/*
 * Posts menu commands to the top-level window, and maps Win32 command ids to wx menu item ids and
 * back by an offset of 0x8000.
 */
#include "ui/toolkit/gui_command.h"

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

void SendCommandToFrame(wxWindow* source, int commandId) {
    wxWindow* frame = wxGetTopLevelParent(source);
    // A source with no top-level window drops the command.
    if (!frame)
        return;
    wxCommandEvent event(wxEVT_MENU, commandId);
    event.SetEventObject(frame);
    wxPostEvent(frame, event);
}

namespace {

constexpr int kFirstCommand = 0x8000;

} // namespace

int MenuItemOfCommand(int commandId) {
    // Ids below 0x8000 pass through unchanged; 57664 maps to 24896, and CommandOfMenuItem maps it
    // back.
    return commandId >= kFirstCommand ? commandId - kFirstCommand : commandId;
}

int CommandOfMenuItem(int itemId) {
    return itemId >= 0 && itemId < kFirstCommand ? itemId + kFirstCommand : itemId;
}
