// Names for hand-drawn windows, so that screen readers and UI automation
// read them: the navigation items and the caption bar's status texts are
// painted by the toolkit and would otherwise show up as anonymous panels.
//
// On GTK the name and role go to the window's ATK object (what AT-SPI
// exposes); on Windows the name becomes the window text, which Active
// Accessibility's standard proxy reports as the window's name.
#pragma once

#include <wx/string.h>

class wxWindow;

enum class AccessibleRole {
    PushButton, // something that is chosen: a navigation item, a menu button
    Label,      // a status text that only informs
};

// Gives `window` (already created) an accessible name, role and description.
void SetAccessibleText(wxWindow* window, const wxString& name, AccessibleRole role,
                       const wxString& description = wxString());
