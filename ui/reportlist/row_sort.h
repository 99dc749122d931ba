// Sorting the rows of a GridRowStore by one column: a sort key is made once
// per row (the cell's code page 936 bytes and the values they read as), then
// the row indexes are put in order by the list's quick sort over those keys.
#pragma once

#include "ui/reportlist/cell_compare.h"
#include "ui/reportlist/grid_row_store.h"

#include <string>
#include <string_view>
#include <vector>

// The code page 936 bytes a cell text (UTF-8) sorts by. A character that code
// page 936 cannot hold sorts as '?'; a byte escape (see text/cp936.h) sorts as
// the byte it stands for.
std::string SortBytesOf(std::string_view utf8);

CellSortKey SortKeyOf(std::string_view utf8);

// Rows first .. last in their order by column `col`: result[k] is the row
// that belongs at first + k. Empty unless 0 <= first <= last < row count.
std::vector<int> SortedRowOrder(const GridRowStore& rows, int col, int first, int last,
                                bool ascending);

// Where rows added to `rows`, which are in their order by column `col`, go so
// that this order holds: `added` is put in that order among itself (rows
// that compare equal keep theirs), and result[k] is the row of `rows` that
// added[k] goes before (the row count for the end). A row goes after the rows
// it compares equal to. Makes only as many sort keys of `rows` as a binary
// search needs.
std::vector<int> SortedPlaces(const GridRowStore& rows, int col, bool ascending,
                              std::vector<GridRow>& added);
