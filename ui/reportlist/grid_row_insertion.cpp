// CGridListCtrl: inserting rows, one or many at once (in their sorted places
// under a sort), keeping selection, focus and the scroll place on the rows
// they belong to. wx keeps them by index, so every row that moves takes them
// along.
#include "ui/reportlist/grid_list_ctrl.h"

#include "ui/reportlist/row_sort.h"
#include "ui/reportlist/wx_text.h"
#include "ui/reportlist/wx_values.h"

#include <algorithm>

#include <wx/wupdlock.h>

int CGridListCtrl::InsertRow(int index, const wxString& text, int image) {
    EndCellEdit(true);
    ClearSortMark();
    // A report list without columns has no cell to put the text in.
    const int columns = GetColumnCount();
    if (index < 0 || columns == 0)
        return -1;
    const int count = GetItemCount();
    index = std::min(index, count);

    // Selection and focus are kept by index: note those at and after the new
    // row, to move them down by one.
    std::vector<long> selected;
    long focused = -1;
    if (index < count) {
        for (long row = index - 1;
             (row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            selected.push_back(row);
        const long current = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (current >= index)
            focused = current;
    }

    m_rows.InsertRow(index, cp936::WxToUtf8(text), image, SystemWindowTextColour(),
                     SystemWindowColour());
    wxListCtrl::SetItemCount(count + 1);

    if (focused >= 0)
        SetItemState(focused + 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        SetItemState(*it, 0, wxLIST_STATE_SELECTED);
    for (long moved : selected)
        SetItemState(moved + 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (index < count)
        Refresh();
    return index;
}

int CGridListCtrl::AddRows(int index, std::vector<GridRow> rows) {
    EndCellEdit(true);
    const int count = GetItemCount();
    if (index < 0 || GetColumnCount() == 0)
        return -1;
    const bool sorted = IsValidColumn(m_sortColumn);
    const std::vector<int> places = sorted
                                        ? SortedPlaces(m_rows, m_sortColumn, m_sortAscending, rows)
                                        : std::vector<int>(rows.size(), std::min(index, count));
    const long top = GetTopItem();
    const bool showsLast = count == 0 || top + GetCountPerPage() >= count;

    // wx keeps selection and focus by index: note those of the rows that
    // move, to put them on their new indexes. Only rows at or after the first
    // place move; a search over millions of rows costs a tenth of a second.
    const long firstMoved = places.empty() ? count : places.front();
    std::vector<long> selected;
    long focused = -1;
    if (firstMoved < count) {
        for (long row = firstMoved - 1;
             (row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            selected.push_back(row);
        focused = GetNextItem(firstMoved - 1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    }

    const int added = static_cast<int>(rows.size());
    if (!m_rows.InsertRows(places, std::move(rows)))
        return -1;
    if (added == 0)
        return 0;
    // A row moves down by the number of rows that went before it.
    auto moved = [&places](long row) {
        return row + (std::upper_bound(places.begin(), places.end(), row) - places.begin());
    };
    wxWindowUpdateLocker noUpdates(this);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        SetItemState(*it, 0, wxLIST_STATE_SELECTED);
    wxListCtrl::SetItemCount(count + added);
    if (focused >= 0)
        SetItemState(moved(focused), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    for (long row : selected)
        SetItemState(moved(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (showsLast)
        EnsureVisible(count + added - 1);
    else
        ScrollToTopRow(moved(top));
    Refresh();
    return added;
}

void CGridListCtrl::ScrollToTopRow(long row) {
    const long top = GetTopItem();
    wxRect rect;
    if (row == top || !GetItemRect(top, rect))
        return;
    ScrollList(0, static_cast<int>((row - top) * rect.GetHeight()));
}
