// GridRow: one row of the report list's row store, kept lean because a list
// may hold millions of them (the log view): the image index and text (UTF-8)
// of every cell in one block of memory, and the row's record.
#pragma once

#include "ui/reportlist/grid_row_colors.h"

#include <string>
#include <string_view>
#include <vector>

// What the control keeps for a row besides its cells: its colours and its
// check state.
struct GridRowRecord {
    GridRowColors colors;
    bool checked = false;
};

class GridRow {
public:
    GridRow() = default;
    // One cell per text: the first with `image`, the others without, every
    // cell in the given colours. Made apart from any store, so that rows can
    // be prepared away from the thread that shows them.
    GridRow(const std::vector<std::string>& texts, int image, ColorRef textColor,
            ColorRef backColor);

    int ColumnCount() const { return m_columns; }
    // Outside the cells: an empty text, image -1.
    std::string_view Text(int col) const;
    int Image(int col) const;
    void SetText(int col, std::string_view text);
    void SetImage(int col, int image);
    // A cell at `col` (0 to ColumnCount()): an empty text, no image, the
    // given colours.
    void InsertColumn(int col, ColorRef text, ColorRef back);
    void EraseColumn(int col);

    GridRowRecord record;

private:
    // Where cell `col`'s text length stands in m_cells.
    std::size_t TextAt(int col) const;

    // The image index of every cell (4 bytes each), then every cell's text
    // as its length (4 bytes) and its bytes: one allocation per row instead
    // of one per cell and two vectors.
    std::string m_cells;
    int m_columns = 0;
};
