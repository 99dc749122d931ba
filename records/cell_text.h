// The record view's one boundary between code page 936 bytes (the records as
// the core, the unlocker and the files see them) and the wx strings the list
// shows. Nothing is lost either way: bytes that do not decode are shown as
// escape characters and come back unchanged.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/ui_text.h"

#include <wx/string.h>

namespace records {

// The text a cell shows for code page 936 `bytes` (lossless).
wxString CellFromCp936(std::string_view bytes);

// The code page 936 bytes of a cell's text. False (and `out` empty) when the
// text holds a character that code page 936 cannot represent (typed by the
// operator); escaped bytes come back as the bytes they stand for.
bool CellToCp936(const wxString& cell, std::string& out);

// True when the cell shows bytes that are not code page 936 text (kept as
// escape characters): such a barcode or code is corrupt, not a valid record.
bool HoldsRawBytes(const wxString& cell);

// A fixed interface text written as UTF-8 in the sources.
using ui::Ui;

} // namespace records
