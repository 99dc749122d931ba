/*
 * Turns a LockRecord into a report list row through the code page 936 conversion of cell_text.h,
 * and colours whole rows by validity and index parity.
 */
#include "records/record_rows.h"

#include "records/cell_text.h"
#include "records/validation.h"
#include "ui/reportlist/grid_list_ctrl.h"

namespace records {

int InsertRecordRow(CGridListCtrl& list, int index, const LockRecord& record) {
    // InsertRow takes the first column's text; columns 1 to 7 are filled after it.
    const int row = list.InsertRow(index, CellFromCp936(record.rowNumber), -1);
    for (int col = kColumnGroup; col < kColumnCount; ++col)
        list.SetCellText(row, col, CellFromCp936(CellOf(record, col)));
    return row;
}

ColorRef ValidationRowColour(std::size_t rowIndex, bool valid) {
    if (!valid)
        return kInvalidRowColour;
    // Parity alternates valid rows: row 0 white, row 1 light yellow, row 2 white.
    return rowIndex % 2 == 0 ? kValidEvenRowColour : kValidOddRowColour;
}

void ColourRecordRow(CGridListCtrl& list, int row, bool valid) {
    // Column -1 means the whole row.
    list.SetCellBkColor(row, -1, ValidationRowColour(static_cast<std::size_t>(row), valid), true);
}

} // namespace records
