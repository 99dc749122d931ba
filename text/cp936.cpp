#include "text/cp936.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <iconv.h>

#include <cerrno>
#endif
#include <stdexcept>

namespace text {

namespace {

#ifdef _WIN32
// Windows has no iconv: the system's own code page 936 table, through UTF-16.
// A run converts whole when it can; otherwise character by character, so
// that the caller learns where the first bad sequence starts.
class Converter {
public:
    Converter(const char* to, const char*) : m_toCp936(std::strcmp(to, "CP936") == 0) {}

    bool Ok() const { return true; }

    bool Convert(std::string_view& in, std::string& out) {
        if (ConvertWhole(in, out)) {
            in = {};
            return true;
        }
        while (!in.empty()) {
            const size_t length = CharacterLength(in);
            if (length == 0 || !ConvertWhole(in.substr(0, length), out))
                return false;
            in.remove_prefix(length);
        }
        return true;
    }

private:
    static constexpr UINT kCp936 = 936;

    // Bytes of the character at the start of `in`; 0 when it is cut short.
    size_t CharacterLength(std::string_view in) const {
        const unsigned char b = static_cast<unsigned char>(in[0]);
        size_t length = 1;
        if (m_toCp936)
            length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
        else
            length = IsLeadByte(b) ? 2 : 1;
        return length <= in.size() ? length : 0;
    }

    static bool ToWide(UINT codePage, std::string_view in, std::wstring& wide) {
        const int inLength = static_cast<int>(in.size());
        const int n =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, nullptr, 0);
        if (n <= 0)
            return false;
        wide.resize(static_cast<size_t>(n));
        return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, wide.data(),
                                   n) == n;
    }

    static bool FromWide(UINT codePage, const std::wstring& wide, std::string& out) {
        const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
        BOOL usedDefault = FALSE;
        BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
        const int wideLength = static_cast<int>(wide.size());
        const int n = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                          nullptr, usedDefaultOut);
        if (n <= 0 || usedDefault)
            return false;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n));
        return WideCharToMultiByte(codePage, flags, wide.data(), wideLength, out.data() + at, n,
                                   nullptr, usedDefaultOut) == n &&
               !usedDefault;
    }

    // Windows maps the user-defined double-byte codes to the private use
    // area, which iconv refuses; refused here too, so that both builds read
    // the same bytes alike.
    static bool HasPrivateUse(const std::wstring& wide) {
        for (wchar_t c : wide)
            if (c >= 0xE000 && c <= 0xF8FF)
                return true;
        return false;
    }

    // All of `in` or nothing; code page 936 bytes must also come back the same,
    // since the table maps a few byte pairs that it cannot encode again.
    bool ConvertWhole(std::string_view in, std::string& out) const {
        if (in.empty())
            return true;
        std::wstring wide;
        const size_t at = out.size();
        if (m_toCp936) {
            if (ToWide(CP_UTF8, in, wide) && !HasPrivateUse(wide) && FromWide(kCp936, wide, out))
                return true;
        } else {
            std::string back;
            if (ToWide(kCp936, in, wide) && !HasPrivateUse(wide) && FromWide(kCp936, wide, back) &&
                back == in && FromWide(CP_UTF8, wide, out))
                return true;
        }
        out.resize(at);
        return false;
    }

    bool m_toCp936;
};
#else
// One iconv descriptor per direction and thread: opening one costs more than
// converting a cell, and a descriptor must not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as decodes; `in` is advanced past it. Returns
    // false at the first sequence that does not convert (or is cut short).
    bool Convert(std::string_view& in, std::string& out) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[1024];
        while (!in.empty()) {
            char* inPtr = const_cast<char*>(in.data());
            size_t inLeft = in.size();
            char* outPtr = buf;
            size_t outLeft = sizeof buf;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int err = errno;
            out.append(buf, static_cast<size_t>(outPtr - buf));
            in.remove_prefix(in.size() - inLeft);
            if (rc == static_cast<size_t>(-1) && err != E2BIG)
                return false;
            if (rc != static_cast<size_t>(-1) && rc > 0)
                return false; // an irreversible (substituted) conversion
        }
        return true;
    }

private:
    iconv_t m_cd;
};
#endif

Converter& FromCp936() {
    thread_local Converter conv("UTF-8", "CP936");
    return conv;
}

Converter& ToCp936Conv() {
    thread_local Converter conv("CP936", "UTF-8");
    return conv;
}

bool AllAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void AppendUtf8(char32_t cp, std::string& out) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// The escaped byte at the start of `s` (a four-byte sequence in the escape
// range), or -1.
int EscapedByteAt(std::string_view s) {
    // U+10FF00..U+10FFFF is F4 8F BC..BF xx.
    if (s.size() < 4 || static_cast<unsigned char>(s[0]) != 0xF4 ||
        static_cast<unsigned char>(s[1]) != 0x8F)
        return -1;
    const unsigned char b2 = static_cast<unsigned char>(s[2]);
    const unsigned char b3 = static_cast<unsigned char>(s[3]);
    if (b2 < 0xBC || b2 > 0xBF || (b3 & 0xC0) != 0x80)
        return -1;
    return ((b2 & 0x03) << 6) | (b3 & 0x3F);
}

// Converts one run of UTF-8 without escapes, checked by a round trip.
bool Utf8RunToCp936(std::string_view run, std::string& out) {
    if (AllAscii(run)) {
        out.append(run);
        return true;
    }
    Converter& conv = ToCp936Conv();
    if (!conv.Ok())
        return false;
    std::string bytes;
    std::string_view in = run;
    if (!conv.Convert(in, bytes))
        return false;
    std::string back;
    std::string_view again = bytes;
    if (!FromCp936().Ok() || !FromCp936().Convert(again, back) || back != run)
        return false;
    out += bytes;
    return true;
}

} // namespace

bool Cp936ToUtf8(std::string_view cp936, std::string& out) {
    out.clear();
    if (AllAscii(cp936)) {
        out.assign(cp936);
        return true;
    }
    Converter& conv = FromCp936();
    std::string_view in = cp936;
    if (!conv.Ok() || !conv.Convert(in, out)) {
        out.clear();
        return false;
    }
    return true;
}

bool Utf8ToCp936(std::string_view utf8, std::string& out) {
    out.clear();
    size_t runStart = 0;
    for (size_t i = 0; i < utf8.size();) {
        const int escaped = EscapedByteAt(utf8.substr(i));
        if (escaped < 0) {
            ++i;
            continue;
        }
        if (!Utf8RunToCp936(utf8.substr(runStart, i - runStart), out)) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<char>(escaped));
        i += 4;
        runStart = i;
    }
    if (!Utf8RunToCp936(utf8.substr(runStart), out)) {
        out.clear();
        return false;
    }
    return true;
}

std::string Cp936ToUtf8Lossless(std::string_view cp936) {
    std::string out;
    if (AllAscii(cp936)) {
        out.assign(cp936);
        return out;
    }
    Converter& conv = FromCp936();
    std::string_view in = cp936;
    while (!in.empty()) {
        if (conv.Ok() && conv.Convert(in, out))
            break;
        // `in` now starts at a byte that does not decode (or a character cut
        // short at the end): escape that one byte and go on after it.
        AppendUtf8(kByteEscapeBase + static_cast<unsigned char>(in[0]), out);
        in.remove_prefix(1);
    }
    return out;
}

std::string ToCp936(std::string_view utf8) {
    std::string out;
    if (!Utf8ToCp936(utf8, out))
        throw std::runtime_error("text not representable in code page 936");
    return out;
}

std::string ToUtf8(std::string_view cp936) {
    std::string out;
    if (!Cp936ToUtf8(cp936, out))
        throw std::runtime_error("text is not code page 936");
    return out;
}

std::size_t FindSingleByte(std::string_view cp936, char c, std::size_t from) {
    for (std::size_t i = from; i < cp936.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(cp936[i]);
        if (cp936[i] == c)
            return i;
        if (IsLeadByte(b) && i + 1 < cp936.size())
            ++i; // skip the second byte of a double-byte character
    }
    return std::string_view::npos;
}

} // namespace text
