// The GUI's one conversion between wx strings and code page 936 bytes (the
// core's text). One cached wxCSConv("CP936"), checked with IsOk; without it
// only ASCII converts.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

namespace cp936 {

// True when the code page 936 converter is available.
bool IsAvailable();

// The code page 936 bytes of `text`. False (and `out` empty) when the text has
// a character that code page 936 cannot represent: such a text is never
// altered silently.
bool FromWx(const wxString& text, std::string& out);

// The text of code page 936 bytes. False (and `out` empty) when the bytes are
// not valid code page 936.
bool ToWx(std::string_view bytes, wxString& out);

// Bytes to order `text` by, for sorting only: the code page 936 bytes, with
// every character that code page 936 cannot represent written as '?'. ASCII
// texts take a fast path. `out` is reused to spare allocations.
void SortKey(const wxString& text, std::string& out);

} // namespace cp936
