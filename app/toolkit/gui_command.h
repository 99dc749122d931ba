// How the toolkit's items and buttons reach the frame: a menu command event
// posted to the top-level window, so that the frame's command handlers run
// after the click that chose it has been fully handled.
#pragma once

class wxWindow;

// Posts wxEVT_MENU with `commandId` to the top-level window of `source`.
void SendCommandToFrame(wxWindow* source, int commandId);
