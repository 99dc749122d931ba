#include "records/cell_text.h"

#include "text/cp936.h"

namespace records {

namespace {

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// Most cells are ASCII (barcodes, codes, times, numbers): they skip the
// UTF-8 round trip, which would cost more than the rest of filling a row.
wxString CellFromCp936(std::string_view cp936) {
    if (IsAscii(cp936))
        return wxString::FromAscii(cp936.data(), cp936.size());
    return wxString::FromUTF8(text::Cp936ToUtf8Lossless(cp936));
}

bool CellToCp936(const wxString& cell, std::string& out) {
    out.clear();
    out.reserve(cell.length());
    for (wxUniChar c : cell) {
        if (c.GetValue() >= 0x80)
            return text::Utf8ToCp936(cell.utf8_string(), out);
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
