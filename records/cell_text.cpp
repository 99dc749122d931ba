#include "records/cell_text.h"

#include "text/cp936.h"
#include "ui/reportlist/wx_text.h"

namespace records {

namespace {

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// The list's own conversions (ui/reportlist/wx_text.h), with a shortcut for
// the ASCII cells (barcodes, codes, times, numbers), which skip the UTF-8
// round trip that would cost more than the rest of filling a row.
wxString CellFromCp936(std::string_view bytes) {
    if (IsAscii(bytes))
        return wxString::FromAscii(bytes.data(), bytes.size());
    return cp936::Cp936ToWx(bytes);
}

bool CellToCp936(const wxString& cell, std::string& out) {
    out.clear();
    out.reserve(cell.length());
    for (wxUniChar c : cell) {
        if (c.GetValue() >= 0x80)
            return cp936::WxToCp936(cell, out);
        out.push_back(static_cast<char>(c.GetValue()));
    }
    return true;
}

bool HoldsRawBytes(const wxString& cell) {
    for (wxUniChar c : cell) {
        if (c.GetValue() >= text::kByteEscapeBase)
            return true;
    }
    return false;
}

} // namespace records
