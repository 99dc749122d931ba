/*
 * Converts between wx strings and code page 936 bytes. Text that is all ASCII is copied directly,
 * so it converts even without a converter; only other text goes through the one cached converter.
 * SortKey first tries the whole-text conversion of FromWx and falls back to converting one
 * character at a time.
 */
#include "cp936_text.h"

#include <wx/strconv.h>

namespace cp936 {

namespace {

const wxCSConv* Converter() {
    // The static is built once, on the first call; where CP936 is not available, every call
    // returns null.
    static const wxCSConv conv("CP936");
    return conv.IsOk() ? &conv : nullptr;
}

bool AllAscii(const wxString& text) {
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        if (static_cast<wxUint32>((*it).GetValue()) >= 0x80)
            return false;
    }
    return true;
}

void AsciiBytes(const wxString& text, std::string& out) {
    out.clear();
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        out.push_back(static_cast<char>((*it).GetValue()));
}

} // namespace

bool IsAvailable() {
    return Converter() != nullptr;
}

bool FromWx(const wxString& text, std::string& out) {
    out.clear();
    if (AllAscii(text)) {
        AsciiBytes(text, out);
        return true;
    }
    const wxCSConv* conv = Converter();
    if (!conv)
        return false;
    const wxScopedCharBuffer bytes = text.mb_str(*conv);
    // mb_str gives an empty buffer when a character does not convert.
    if (bytes.length() == 0)
        return false;
    out.assign(bytes.data(), bytes.length());
    return true;
}

bool ToWx(std::string_view bytes, wxString& out) {
    out.clear();
    if (bytes.empty())
        return true;
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out = wxString::FromAscii(bytes.data(), bytes.size());
        return true;
    }
    const wxCSConv* conv = Converter();
    if (!conv)
        return false;
    wxString text(bytes.data(), *conv, bytes.size());
    // Empty input has already returned above, so an empty result here can only mean the bytes did
    // not convert.
    if (text.empty())
        return false;
    out = text;
    return true;
}

void SortKey(const wxString& text, std::string& out) {
    if (FromWx(text, out))
        return;
    // Slow path: convert character by character, marking what does not fit.
    out.clear();
    const wxCSConv* conv = Converter();
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxString one(*it);
        // Without a converter, every character of a mixed text becomes '?', ASCII ones included,
        // since only FromWx's whole-text path copies ASCII directly.
        const wxScopedCharBuffer bytes = conv ? one.mb_str(*conv) : wxScopedCharBuffer();
        if (bytes.length() > 0)
            out.append(bytes.data(), bytes.length());
        else
            out.push_back('?');
    }
}

} // namespace cp936
