// Screenshot mode, for the run script and the documentation.
//
// QUILLON_SCREENSHOT=<path> in the environment: message boxes with only an
// OK button close by themselves (their caption and text go to standard
// error), and once the start-up connect has shown the first group's records
// the main window is saved as a PNG image at <path> and the program ends
// (exit code 0 when the image was saved and the connect succeeded, 1
// otherwise).
#pragma once

#include <wx/string.h>

class wxWindow;

// The path of QUILLON_SCREENSHOT, or empty when screenshot mode is off.
wxString ScreenshotPath();

// OK-only message boxes answer themselves; questions still ask. Failed wx
// assertions go to standard error instead of a dialog that nobody answers.
void RunUnattended();

// Saves what the window shows on the screen as a PNG image.
bool SaveWindowImage(wxWindow* window, const wxString& path);
