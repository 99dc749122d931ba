// CGridListCtrl's row states (RS_* bits): selection and focus are kept by the
// wx list, by index; the check state is kept in the row's record, since wx's
// check boxes are never turned on.
#include "ui/reportlist/grid_list_ctrl.h"

int CGridListCtrl::GetRowCount(int states) const {
    // RS_ALL alone counts every row without asking each row's states; mixed with other bits it
    // takes the loop, where RowStatesMatch also lets every row through, so the count is the same.
    if (states == RS_ALL)
        return GetItemCount();
    int matching = 0;
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (RowStatesMatch(row, states))
            ++matching;
    }
    return matching;
}

int CGridListCtrl::GetRowStates(int row) const {
    const bool valid = IsValidRow(row);
    const GridRowRecord* record = m_rows.Record(row);
    int states = 0;
    // A row outside the list reads as unselected, unchecked and unfocused, and the result always
    // holds one bit of each pair: a selected, checked row without focus gives 0x02 | 0x08 | 0x40 =
    // 0x4A.
    states |= valid && GetItemState(row, wxLIST_STATE_SELECTED) ? RS_SELECTED : RS_UNSELECTED;
    states |= record && record->checked ? RS_CHECKED : RS_UNCHECKED;
    states |= valid && GetItemState(row, wxLIST_STATE_FOCUSED) ? RS_FOCUSED : RS_UNFOCUSED;
    return states;
}

bool CGridListCtrl::RowStatesMatch(int row, int states) const {
    if (states == 0)
        return false;
    if (states & RS_ALL)
        return true;
    // Every requested bit must be present, so a filter naming both bits of a pair, such as
    // RS_SELECTED | RS_UNSELECTED, matches no row.
    return (GetRowStates(row) & states) == states;
}

bool CGridListCtrl::SetRowStates(int row, int states) {
    if (states == 0)
        return false;
    const bool valid = IsValidRow(row);
    bool ok = true;
    auto setState = [&](long state, long mask) {
        // Each requested change is still tried after one fails; the result is false if any failed,
        // and every list state fails for a row outside the list.
        ok = (valid && SetItemState(row, state, mask)) && ok;
    };
    auto setCheck = [&](bool checked) {
        GridRowRecord* record = m_rows.Record(row);
        if (record)
            record->checked = checked;
        ok = record != nullptr && ok;
    };
    if (states & RS_SELECTED)
        setState(wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Deselecting comes after selecting, so a request with both bits leaves the row unselected;
    // the same holds for focus below.
    if (states & RS_UNSELECTED)
        setState(0, wxLIST_STATE_SELECTED);
    if (states & RS_CHECKED)
        setCheck(true);
    if (states & RS_UNCHECKED)
        setCheck(false);
    if (states & RS_FOCUSED)
        setState(wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    if (states & RS_UNFOCUSED)
        setState(0, wxLIST_STATE_FOCUSED);
    return ok;
}

int CGridListCtrl::SetAllRowStates(int filter, int states) {
    if (filter == 0 || states == 0)
        return 0;
    int applied = 0;
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row) {
        // The count is of rows that matched, whatever SetRowStates returned for them.
        if (filter == RS_ALL || RowStatesMatch(row, filter)) {
            SetRowStates(row, states);
            ++applied;
        }
    }
    return applied;
}
