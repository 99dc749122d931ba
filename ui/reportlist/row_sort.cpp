/*
 * Orders grid rows by one column through sort keys built from each cell's code page 936 bytes.
 * SortedRowOrder builds one key per row of a range and quick-sorts the row indexes over them,
 * giving an order in the form Reorder takes. SortedPlaces sorts new rows among themselves and
 * binary-searches where each goes among rows already in order, giving the places AddRows hands to
 * InsertRows.
 */
#include "ui/reportlist/row_sort.h"

#include "text/cp936.h"
#include "ui/reportlist/quick_sort.h"

#include <algorithm>
#include <numeric>

namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a byte that
// starts none, so that it is passed over alone).
std::size_t SequenceLength(unsigned char lead) {
    // Bytes 0x80 to 0xC1 fall through to 1.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC2 && lead < 0xE0)
        return 2;
    return 1;
}

} // namespace

std::string SortBytesOf(std::string_view utf8) {
    std::string bytes;
    // The whole text converts in one call when it can; the per-character pass below runs only when
    // that fails.
    if (text::Utf8ToCp936(utf8, bytes))
        return bytes;
    // Character by character, marking what does not fit.
    std::string one;
    for (std::size_t i = 0; i < utf8.size();) {
        // A sequence cut short by the end of the text is clamped to the bytes left and converted
        // as one piece.
        const std::size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        if (text::Utf8ToCp936(utf8.substr(i, length), one))
            bytes += one;
        else
            bytes.push_back('?');
        i += length;
    }
    return bytes;
}

CellSortKey SortKeyOf(std::string_view utf8) {
    return MakeCellSortKey(SortBytesOf(utf8));
}

std::vector<int> SortedRowOrder(const GridRowStore& rows, int col, int first, int last,
                                bool ascending) {
    if (first < 0 || first > last || last >= rows.RowCount())
        return {};
    std::vector<CellSortKey> keys;
    keys.reserve(static_cast<std::size_t>(last - first + 1));
    for (int row = first; row <= last; ++row)
        keys.push_back(SortKeyOf(rows.Text(row, col)));

    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), first);
    // The quick sort is not stable, so rows with equal keys may come out in any order.
    QuickSortRowIndexes(order, ascending, [&](int a, int b) {
        return CompareSortKeys(keys[static_cast<std::size_t>(a - first)],
                               keys[static_cast<std::size_t>(b - first)]);
    });
    return order;
}

std::vector<int> SortedPlaces(const GridRowStore& rows, int col, bool ascending,
                              std::vector<GridRow>& added) {
    const int direction = ascending ? 1 : -1;
    std::vector<std::pair<CellSortKey, GridRow>> keyed;
    keyed.reserve(added.size());
    for (GridRow& row : added)
        keyed.emplace_back(SortKeyOf(row.Text(col)), std::move(row));
    // Multiplying by direction reverses the comparison for a descending sort; the stable sort
    // keeps equal rows in their given order.
    std::stable_sort(keyed.begin(), keyed.end(), [direction](const auto& a, const auto& b) {
        return CompareSortKeys(a.first, b.first) * direction < 0;
    });

    std::vector<int> places;
    places.reserve(keyed.size());
    added.clear();
    // low is kept from one row to the next: the new rows are in the same order as the old, so each
    // place is at least the previous one, the ascending places InsertRows requires.
    int low = 0;
    for (auto& [key, row] : keyed) {
        // The first row that sorts after the new one; new rows are in order,
        // so the search starts where the previous one ended.
        int high = rows.RowCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            // <= 0 steps past equal rows. Keys 1, 3, 3, 5 ascending and a new 3: middle 2 gives
            // low 3, middle 3 gives high 3, so the row goes in at 3, after both 3s.
            if (CompareSortKeys(SortKeyOf(rows.Text(middle, col)), key) * direction <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        places.push_back(low);
        added.push_back(std::move(row));
    }
    return places;
}
