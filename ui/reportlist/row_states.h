// Row-state bits of CGridListCtrl: a description of a row (GetRowStates), a
// filter (RowStatesMatch, DeleteRows, GetRowCount) and a set of changes
// (SetRowStates).
#pragma once

enum RowStateBits : int {
    RS_ALL = 0x01,        // filter: every row; change: none
    RS_SELECTED = 0x02,   // row is selected / select it
    RS_UNSELECTED = 0x04, // row is not selected / deselect it
    RS_CHECKED = 0x08,    // check state positive / check it
    RS_UNCHECKED = 0x10,  // check state zero or negative / uncheck it
    RS_FOCUSED = 0x20,    // row has the focus / give it the focus
    RS_UNFOCUSED = 0x40,  // row has no focus / take the focus away
};
