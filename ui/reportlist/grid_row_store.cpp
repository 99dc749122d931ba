/*
 * Keeps the grid's rows in a deque, each row carrying its texts, images and record, beside a
 * column count that every row matches. InsertColumn and EraseColumn change all rows and the count
 * together, and InsertRows refuses rows of another width. Indexes are checked before any change,
 * and a refused call returns -1, false or an empty value with the store untouched. Reorder takes
 * an order in the form SortedRowOrder gives, and InsertRows the places SortedPlaces gives.
 */
#include "ui/reportlist/grid_row_store.h"

#include <algorithm>
#include <iterator>
#include <utility>

int GridRowStore::InsertColumn(int col, ColorRef text, ColorRef back) {
    if (col < 0)
        return -1;
    // A column past the end is appended: col 7 in a three-column store becomes column 3.
    col = std::min(col, m_columns);
    for (GridRow& row : m_rows)
        row.InsertColumn(col, text, back);
    ++m_columns;
    return col;
}

bool GridRowStore::EraseColumn(int col) {
    if (col < 0 || col >= m_columns)
        return false;
    for (GridRow& row : m_rows)
        row.EraseColumn(col);
    --m_columns;
    return true;
}

int GridRowStore::InsertRow(int index, std::string text, int image, ColorRef textColor,
                            ColorRef backColor) {
    // texts.front() needs at least one column, hence the refusal for a store without columns.
    if (index < 0 || m_columns == 0)
        return -1;
    index = std::min(index, RowCount());
    std::vector<std::string> texts(static_cast<std::size_t>(m_columns));
    texts.front() = std::move(text);
    m_rows.insert(m_rows.begin() + index, GridRow(texts, image, textColor, backColor));
    return index;
}

bool GridRowStore::InsertRows(const std::vector<int>& places, std::vector<GridRow> rows) {
    // Everything is checked before the first row moves, so a refused call leaves the store as it
    // was; a place equal to RowCount() means the end.
    if (places.size() != rows.size() || !std::is_sorted(places.begin(), places.end()) ||
        (!places.empty() && (places.front() < 0 || places.back() > RowCount())))
        return false;
    const auto columns = static_cast<std::size_t>(m_columns);
    for (const GridRow& row : rows) {
        if (row.ColumnCount() != m_columns || row.record.colors.ColumnCount() != columns ||
            row.record.colors.textColors.size() != columns)
            return false;
    }
    if (rows.empty())
        return true;
    // All in one place (rows appended, or lines older than those shown): one
    // insertion. A few rows: one insertion each, from the last, so that the
    // places before stay right. Many: one merge of old and new rows.
    if (places.front() == places.back()) {
        m_rows.insert(m_rows.begin() + places.front(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
        return true;
    }
    // Each insertion in the middle of the deque shifts the rows on one side of it, so past 64 rows
    // the store is rebuilt in one pass instead.
    constexpr std::size_t kFewRows = 64;
    if (rows.size() <= kFewRows) {
        // For places {1, 5} in rows A B C D E F: rows[1] goes in before F, then rows[0] before B,
        // giving A x B C D E y F; the other order would put y before E.
        for (std::size_t k = rows.size(); k-- > 0;)
            m_rows.insert(m_rows.begin() + places[k], std::move(rows[k]));
        return true;
    }
    std::deque<GridRow> merged;
    std::size_t added = 0;
    // The loop runs one past the last old row so that rows placed at RowCount() are taken after
    // it; new rows with the same place go in before the old row there, in their given order.
    for (std::size_t old = 0; old <= m_rows.size(); ++old) {
        while (added < rows.size() && static_cast<std::size_t>(places[added]) == old)
            merged.push_back(std::move(rows[added++]));
        if (old < m_rows.size())
            merged.push_back(std::move(m_rows[old]));
    }
    m_rows = std::move(merged);
    return true;
}

bool GridRowStore::EraseRow(int row) {
    if (!IsValidRow(row))
        return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

std::string_view GridRowStore::Text(int row, int col) const {
    return IsValidCell(row, col) ? m_rows[static_cast<std::size_t>(row)].Text(col)
                                 : std::string_view();
}

bool GridRowStore::SetText(int row, int col, std::string_view text) {
    if (!IsValidCell(row, col))
        return false;
    m_rows[static_cast<std::size_t>(row)].SetText(col, text);
    return true;
}

int GridRowStore::Image(int row, int col) const {
    return IsValidCell(row, col) ? m_rows[static_cast<std::size_t>(row)].Image(col) : -1;
}

bool GridRowStore::SetImage(int row, int col, int image) {
    if (!IsValidCell(row, col))
        return false;
    m_rows[static_cast<std::size_t>(row)].SetImage(col, image);
    return true;
}

// SetBackColor(-1, 2, c) colours column 2 of every row, SetBackColor(4, -1, c) every cell of row
// 4; text colours are left as they are.
void GridRowStore::SetBackColor(int row, int col, ColorRef colour) {
    const bool oneRow = IsValidRow(row);
    const int end = oneRow ? row + 1 : RowCount();
    for (int r = oneRow ? row : 0; r < end; ++r) {
        ColorList& backs = m_rows[static_cast<std::size_t>(r)].record.colors.backColors;
        if (col >= 0 && col < m_columns)
            backs[static_cast<std::size_t>(col)] = colour;
        else
            std::fill(backs.begin(), backs.end(), colour);
    }
}

// The pointer is into the deque: an insertion in the middle, an erasure or Clear can leave it
// dangling, and Reorder can leave it on another row's record.
GridRowRecord* GridRowStore::Record(int row) {
    return IsValidRow(row) ? &m_rows[static_cast<std::size_t>(row)].record : nullptr;
}

const GridRowRecord* GridRowStore::Record(int row) const {
    return IsValidRow(row) ? &m_rows[static_cast<std::size_t>(row)].record : nullptr;
}

bool GridRowStore::Reorder(int first, const std::vector<int>& order) {
    const int count = static_cast<int>(order.size());
    // Written as a subtraction so that first + count cannot overflow; an empty order with first up
    // to RowCount() moves nothing and succeeds.
    if (first < 0 || count > RowCount() - first)
        return false;
    std::vector<bool> seen(order.size(), false);
    for (int row : order) {
        const int k = row - first;
        // With count entries, all in range and none seen twice, each row of the range is named
        // exactly once.
        if (k < 0 || k >= count || seen[static_cast<std::size_t>(k)])
            return false;
        seen[static_cast<std::size_t>(k)] = true;
    }
    // The rows go through a separate vector because moving them in place would overwrite rows
    // still to be read: first 2 with order {4, 2, 3} needs the old row 2 after it has been
    // overwritten by row 4.
    std::vector<GridRow> moved;
    moved.reserve(order.size());
    for (int row : order)
        moved.push_back(std::move(m_rows[static_cast<std::size_t>(row)]));
    std::move(moved.begin(), moved.end(), m_rows.begin() + first);
    return true;
}
