// How the toolkit's items and buttons reach the frame: a menu command event
// posted to the top-level window, so that the frame's command handlers run
// after the click that chose it has been fully handled.
#pragma once

class wxWindow;

// Posts wxEVT_MENU with `commandId` to the top-level window of `source`.
void SendCommandToFrame(wxWindow* source, int commandId);

// wx menus take item ids below 0x7FFF only, while the program's commands
// are Win32 command ids from 0x8000 on (32777, 57664); a toolkit menu item
// carries such a command as the id command - 0x8000. These give a command's
// item id and back.
int MenuItemOfCommand(int commandId);
int CommandOfMenuItem(int itemId);
