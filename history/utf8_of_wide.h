// Windows: UTF-16 from the wide API as UTF-8, the archive's text for paths
// and names.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

#include <windows.h>

namespace history {

inline std::string Utf8OfWide(std::wstring_view wide) {
    if (wide.empty())
        return std::string();
    const int length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

} // namespace history

#endif
