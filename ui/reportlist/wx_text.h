// The text boundary between wx and the rest of the program. Cell texts are
// UTF-8 in the list's row store and code page 936 bytes in the program's data;
// wx holds wxString. Nothing here loses a byte: code page 936 bytes that do
// not decode are shown as the escape characters of text/cp936.h and turn back
// into the same bytes on the way out.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

namespace cp936 {

// The whole UTF-8 text as a wx string (embedded NUL bytes included). `utf8`
// must be valid UTF-8, as WxToUtf8 and text::Cp936ToUtf8Lossless make it;
// wx gives an empty string for anything else.
wxString Utf8ToWx(std::string_view utf8);
// The whole wx string as UTF-8 (embedded NULs included).
std::string WxToUtf8(const wxString& text);

// Code page 936 bytes for showing: every byte that does not decode (0x80,
// 0xFF, a user-defined double-byte code, a lead byte at the end) appears as
// one escape character U+10FF00 + byte; everything else is decoded.
wxString Cp936ToWx(std::string_view bytes);

// The code page 936 bytes of a text that is to go to the wire or a file:
// escape characters become the bytes they stand for, so a text shown with
// Cp936ToWx comes back byte for byte. False (and `out` empty) when the text
// has a character that code page 936 cannot hold (typed by the operator);
// such a text is never altered silently.
bool WxToCp936(const wxString& text, std::string& out);

} // namespace cp936
