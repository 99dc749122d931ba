#include "records/cell_text.h"

#include "text/cp936.h"

namespace records {

wxString CellFromCp936(std::string_view cp936) {
    return wxString::FromUTF8(text::Cp936ToUtf8Lossless(cp936));
}

bool CellToCp936(const wxString& cell, std::string& out) {
    return text::Utf8ToCp936(cell.utf8_string(), out);
}

} // namespace records
