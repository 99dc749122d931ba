// Test helper: fixed texts are written in UTF-8 in the tests; the code under
// test sees code page 936 bytes.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

inline std::string Cp936(const std::string& utf8) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no CP936 converter");
    std::string in = utf8;
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        throw std::runtime_error("text not representable in CP936");
    out.resize(out.size() - outLeft);
    return out;
}
