// GridRowColors: the colour record every row of CGridListCtrl carries, one
// text colour and one background colour per column. Colours are Win32
// colour values 0x00BBGGRR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using ColorRef = std::uint32_t;

// Default colours of a fresh cell (the platform's window text and window
// background); the wx layer reads them from the system at the moment a row or
// column is made and passes them in.
struct GridRowColors {
    std::vector<ColorRef> textColors;
    std::vector<ColorRef> backColors;

    GridRowColors() = default;
    GridRowColors(std::size_t columns, ColorRef text, ColorRef back)
        : textColors(columns, text), backColors(columns, back) {}

    // Keeps both arrays at one entry per column.
    void InsertColumn(std::size_t index, ColorRef text, ColorRef back);
    void EraseColumn(std::size_t index);
    std::size_t ColumnCount() const { return backColors.size(); }
};

// Win32 colour value helpers.
constexpr ColorRef MakeColorRef(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned ColorRefRed(ColorRef c) {
    return c & 0xFFu;
}
constexpr unsigned ColorRefGreen(ColorRef c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned ColorRefBlue(ColorRef c) {
    return (c >> 16) & 0xFFu;
}
// A colour argument of -1 (0xFFFFFFFF) stands for the window background.
constexpr ColorRef kDefaultWindowColor = 0xFFFFFFFFu;
