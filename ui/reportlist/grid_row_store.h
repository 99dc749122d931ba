// The rows of CGridListCtrl, kept apart from any window: per row one text
// (UTF-8) and one image index per column, and the row's record (colours and
// check state). The control shows these rows in a virtual wx list; every
// insertion, deletion and move keeps a row's texts, images and record
// together.
#pragma once

#include "ui/reportlist/grid_row.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class GridRowStore {
public:
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return m_columns; }
    bool IsValidRow(int row) const { return row >= 0 && row < RowCount(); }
    bool IsValidCell(int row, int col) const {
        return IsValidRow(row) && col >= 0 && col < m_columns;
    }

    // A column at `col` (appended when past the end): an empty text, no
    // image and the given colours in every row. Returns its index, or -1 for
    // a negative `col`.
    int InsertColumn(int col, ColorRef text, ColorRef back);
    bool EraseColumn(int col);

    // A row at `index` (appended when at or past the end) with its first
    // cell's text and image, the others empty and without image, every cell
    // in the given colours. Returns its index, or -1 for a negative index or
    // a store without columns.
    int InsertRow(int index, std::string text, int image, ColorRef textColor, ColorRef backColor);
    // Inserts `rows` in one step; rows[k] goes before the row that is now at
    // places[k] (RowCount() for the end). `places` must be ascending (equal
    // places keep the rows' order) and every row must have a cell per column;
    // otherwise nothing is inserted and the result is false.
    bool InsertRows(const std::vector<int>& places, std::vector<GridRow> rows);
    bool EraseRow(int row);
    void Clear() { m_rows.clear(); }

    // Outside the rows and columns: an empty text, image -1, no record.
    std::string_view Text(int row, int col) const;
    bool SetText(int row, int col, std::string_view text);
    int Image(int row, int col) const;
    bool SetImage(int row, int col, int image);
    // The background colour of a cell: a row outside the rows stands for
    // every row, a column outside the columns for every column.
    void SetBackColor(int row, int col, ColorRef colour);
    GridRowRecord* Record(int row);
    const GridRowRecord* Record(int row) const;

    // Puts the rows first .. first + order.size() - 1 in a new order: the row
    // at first + k afterwards is the one that was at order[k]. `order` must
    // name each row of that range once; otherwise nothing moves and the
    // result is false.
    bool Reorder(int first, const std::vector<int>& order);

private:
    int m_columns = 0;
    // A deque: rows added at either end or near one never move the others,
    // so adding to millions of rows costs no copy of them all.
    std::deque<GridRow> m_rows;
};
