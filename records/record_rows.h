// A lock record as a row of a report list, the same in the record view and
// the history view: its eight cells and its colour by the record rule.
#pragma once

#include "records/lock_record.h"

class CGridListCtrl;

namespace records {

// Inserts `record` as row `index` with its eight cells (code page 936 shown
// without loss); the row's index.
int InsertRecordRow(CGridListCtrl& list, int index, const LockRecord& record);
// The row's background by the record rule: orange when invalid, else the
// even or odd row's colour.
void ColourRecordRow(CGridListCtrl& list, int row, bool valid);

} // namespace records
