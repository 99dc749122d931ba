// Code page 936 <-> UTF-8, the one place the project converts text.
//
// All data is code page 936 bytes (the unlocker's lines, the record files, the
// log). Sources hold UTF-8; the GUI and terminals show UTF-8. Conversions go
// through iconv and are checked by a round trip, since glibc's iconv silently
// drops a few characters (the tag characters U+E0000..U+E007F) and would
// otherwise report success on altered text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Strict: false (and `out` empty) when `cp936` is not valid code page 936.
bool Cp936ToUtf8(std::string_view cp936, std::string& out);

// Strict: false (and `out` empty) when `utf8` is not valid UTF-8 or has a
// character that code page 936 cannot hold. Escaped bytes (see below) turn back
// into the bytes they stand for, so an escaped text comes back unchanged.
bool Utf8ToCp936(std::string_view utf8, std::string& out);

// Lossless, for showing data: every byte that does not decode as code page
// 936 becomes the escape code point U+10FF00 + byte (drawn as a visible box),
// everything else is decoded. Utf8ToCp936 restores the exact bytes.
std::string Cp936ToUtf8Lossless(std::string_view cp936);

// The escape range: U+10FF00 .. U+10FFFF stand for the bytes 0x00 .. 0xFF.
constexpr char32_t kByteEscapeBase = 0x10FF00;

// Conveniences that throw std::runtime_error on a failed conversion; for
// fixed texts written in the sources (messages, log lines, test data).
std::string ToCp936(std::string_view utf8);
std::string ToUtf8(std::string_view cp936);

// True for a byte that starts a double-byte character of code page 936.
inline bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// The position of the first `c` at or after `from` that stands as a character
// of its own, skipping the second byte of every double-byte character ('|' and
// '\\' can be such a second byte); std::string_view::npos when there is none.
std::size_t FindSingleByte(std::string_view cp936, char c, std::size_t from = 0);

} // namespace text
