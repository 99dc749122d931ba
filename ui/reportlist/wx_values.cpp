/*
 * Translates between the grid's own values and wx's: ColorRef and wxColour, system window colours,
 * Win32-style list bits, column formats and editor alignments.
 */
#include "ui/reportlist/wx_values.h"

#include "ui/reportlist/column_spec.h"
#include "ui/reportlist/grid_cell_editor.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

// Alpha is dropped; only red, green and blue pass.
ColorRef ToColorRef(const wxColour& colour) {
    return MakeColorRef(colour.Red(), colour.Green(), colour.Blue());
}

wxColour ToWxColour(ColorRef colour) {
    return wxColour(static_cast<unsigned char>(ColorRefRed(colour)),
                    static_cast<unsigned char>(ColorRefGreen(colour)),
                    static_cast<unsigned char>(ColorRefBlue(colour)));
}

ColorRef SystemWindowColour() {
    return ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

ColorRef SystemWindowTextColour() {
    return ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

long WxListStyle(StyleBits style, StyleBits exStyle) {
    // Report and virtual are always set, since the rows live in the store; only single selection,
    // no header and grid lines map to wx, and grid lines turn on both rules.
    long wxStyle = wxLC_REPORT | wxLC_VIRTUAL;
    if (style & kLvsSingleSel)
        wxStyle |= wxLC_SINGLE_SEL;
    if (style & kLvsNoColumnHeader)
        wxStyle |= wxLC_NO_HEADER;
    if (exStyle & kLvsExGridLines)
        wxStyle |= wxLC_HRULES | wxLC_VRULES;
    return wxStyle;
}

wxListColumnFormat WxColumnFormat(int format) {
    // Only the low two bits pick the alignment; any value that is neither right nor centre gives
    // left.
    switch (format & 3) {
    case COLFMT_RIGHT:
        return wxLIST_FORMAT_RIGHT;
    case COLFMT_CENTER:
        return wxLIST_FORMAT_CENTRE;
    default:
        return wxLIST_FORMAT_LEFT;
    }
}

int EditAlignOf(wxListColumnFormat format) {
    switch (format) {
    case wxLIST_FORMAT_CENTRE:
        return EDIT_ALIGN_CENTER;
    case wxLIST_FORMAT_RIGHT:
        return EDIT_ALIGN_RIGHT;
    default:
        return EDIT_ALIGN_LEFT;
    }
}

long WxEditorAlign(int align) {
    switch (align) {
    case EDIT_ALIGN_CENTER:
        return wxTE_CENTRE;
    case EDIT_ALIGN_RIGHT:
        return wxTE_RIGHT;
    default:
        return wxTE_LEFT;
    }
}
