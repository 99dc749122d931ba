// Test helper: fixed texts are written in UTF-8 in the tests; the code under
// test sees code page 936 bytes. Throws std::runtime_error for a text that
// code page 936 cannot hold (the test is wrong, not the code).
#pragma once

#include "text/cp936.h"

#include <string>

inline std::string Cp936(const std::string& utf8) {
    return text::ToCp936(utf8);
}
