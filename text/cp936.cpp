#include "text/cp936.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace text {

namespace {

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
