// A lock record as a row of a report list, the same in the record view and
// the history view: its eight cells and its colour by the record rule.
#pragma once

#include "records/lock_record.h"
#include "ui/reportlist/grid_row_colors.h"

#include <cstddef>

class CGridListCtrl;

namespace records {

// Whole-row background colours (0x00BBGGRR): valid rows alternate white and
// light yellow by row index, invalid rows are orange; a row just added by
// manual entry is light green until the next validation.
constexpr ColorRef kValidEvenRowColour = 0xFFFFFF;
constexpr ColorRef kValidOddRowColour = 0xC0FFFF;
constexpr ColorRef kInvalidRowColour = 0x64C8FF;
constexpr ColorRef kManualRowColour = 0xF0FFF0;
ColorRef ValidationRowColour(std::size_t rowIndex, bool valid);

// Inserts `record` as row `index` with its eight cells (code page 936 shown
// without loss); the row's index.
int InsertRecordRow(CGridListCtrl& list, int index, const LockRecord& record);
// The row's background by the record rule: orange when invalid, else the
// even or odd row's colour.
void ColourRecordRow(CGridListCtrl& list, int row, bool valid);

} // namespace records
