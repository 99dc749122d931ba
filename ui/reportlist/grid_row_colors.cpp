#include "ui/reportlist/grid_row_colors.h"

#include <iterator>

namespace {

void InsertAt(std::vector<ColorRef>& colors, std::size_t index, ColorRef value) {
    // An index past the end appends, as the list appends such a column.
    if (index > colors.size())
        index = colors.size();
    colors.insert(colors.begin() + static_cast<std::ptrdiff_t>(index), value);
}

void EraseAt(std::vector<ColorRef>& colors, std::size_t index) {
    if (index < colors.size())
        colors.erase(colors.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace

void GridRowColors::InsertColumn(std::size_t index, ColorRef text, ColorRef back) {
    InsertAt(textColors, index, text);
    InsertAt(backColors, index, back);
}

void GridRowColors::EraseColumn(std::size_t index) {
    EraseAt(textColors, index);
    EraseAt(backColors, index);
}
