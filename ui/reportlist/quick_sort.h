// The list control's quick sort over row indexes. It is not stable; the
// recursion handles only the left part of each partition, the right part is
// handled by the loop.
#pragma once

#include <utility>
#include <vector>

// compare(rowA, rowB) returns -1, 0 or 1.
template <class Compare>
void QuickSortRowIndexes(std::vector<int>& v, int lo, int hi, bool ascending, Compare& compare) {
    while (true) {
        const int p = v[(lo + hi) / 2];
        int i = lo;
        int j = hi;
        do {
            if (ascending) {
                while (compare(v[i], p) < 0)
                    ++i;
                while (compare(v[j], p) > 0)
                    --j;
            } else {
                while (compare(v[i], p) > 0)
                    ++i;
                while (compare(v[j], p) < 0)
                    --j;
            }
            if (i > j)
                break;
            if (i < j)
                std::swap(v[i], v[j]);
            ++i;
            --j;
        } while (i <= j);
        if (lo < j)
            QuickSortRowIndexes(v, lo, j, ascending, compare);
        if (i < hi)
            lo = i;
        else
            return;
    }
}

template <class Compare>
void QuickSortRowIndexes(std::vector<int>& v, bool ascending, Compare compare) {
    if (v.size() > 1)
        QuickSortRowIndexes(v, 0, static_cast<int>(v.size()) - 1, ascending, compare);
}
