// The program's fixed interface texts are UTF-8 literals in the sources;
// this is the one way they become wx strings.
#pragma once

#include <wx/string.h>

namespace ui {

inline wxString Ui(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

} // namespace ui
