// Forms are laid out at their template positions, given in dialog units and
// converted to pixels with the form's font, as a dialog template would be.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// The pixel rectangle of a template rectangle (x, y, width, height in dialog
// units) on `form`.
wxRect DialogRect(wxWindow* form, int x, int y, int width, int height);
