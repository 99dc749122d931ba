/*
 * Converts a rectangle in dialog units to pixels with the form's font, position and size
 * separately.
 */
#include "ui/toolkit/form_layout.h"

#include <wx/window.h>

wxRect DialogRect(wxWindow* form, int x, int y, int width, int height) {
    const wxPoint pos = form->ConvertDialogToPixels(wxPoint(x, y));
    const wxSize size = form->ConvertDialogToPixels(wxSize(width, height));
    return wxRect(pos, size);
}
