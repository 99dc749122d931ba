#include "ui/reportlist/wx_text.h"

#include "text/cp936.h"

namespace cp936 {

wxString Utf8ToWx(std::string_view utf8) {
    if (utf8.empty())
        return wxString();
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string WxToUtf8(const wxString& text) {
    // Most cells are digits and Latin letters: copied as they are, without
    // the converter's buffer (every character, NUL included, is copied).
    std::string ascii;
    ascii.reserve(text.length());
    for (const wxUniChar c : text) {
        if (!c.IsAscii()) {
            const wxScopedCharBuffer utf8 = text.utf8_str();
            return std::string(utf8.data(), utf8.length());
        }
        ascii.push_back(static_cast<char>(c.GetValue()));
    }
    return ascii;
}

wxString Cp936ToWx(std::string_view bytes) {
    return Utf8ToWx(text::Cp936ToUtf8Lossless(bytes));
}

bool WxToCp936(const wxString& text, std::string& out) {
    return text::Utf8ToCp936(WxToUtf8(text), out);
}

} // namespace cp936
