// The quick sort over row indexes, against std::sort.
#include "ui/reportlist/quick_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Sorts the rows of `keys` and returns the keys in the new order. The
// comparator fails the test for any row index outside the rows.
std::vector<int> SortKeys(const std::vector<int>& keys, bool ascending) {
    // Rows start as the identity 0..n-1, so after the sort each entry names the key it came from
    // and duplicates stay distinguishable by row.
    std::vector<int> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0);
    // The comparator answers negative, zero or positive; indexes are read with at(), which throws
    // rather than reading past the end, so a stray index fails the test twice over.
    QuickSortRowIndexes(rows, ascending, [&](int a, int b) {
        EXPECT_TRUE(a >= 0 && a < static_cast<int>(keys.size())) << a;
        EXPECT_TRUE(b >= 0 && b < static_cast<int>(keys.size())) << b;
        const int x = keys.at(static_cast<std::size_t>(a));
        const int y = keys.at(static_cast<std::size_t>(b));
        return x < y ? -1 : (x == y ? 0 : 1);
    });
    // Sorting a copy of the permutation and matching 0..n-1 proves each row appears exactly once:
    // {0,2,2} would sort to itself and differ from {0,1,2}.
    std::vector<int> sortedRows = rows;
    std::sort(sortedRows.begin(), sortedRows.end());
    std::vector<int> all(keys.size());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sortedRows, all) << "rows lost or doubled";
    // Rows are mapped back to keys because among equal keys only the values, not the row order,
    // are defined.
    std::vector<int> result;
    for (int row : rows)
        result.push_back(keys[static_cast<std::size_t>(row)]);
    return result;
}

// Reference result; keys come by value, so sorting here leaves the caller's vector untouched, and
// std::greater gives the descending order.
std::vector<int> Sorted(std::vector<int> keys, bool ascending) {
    if (ascending)
        std::sort(keys.begin(), keys.end());
    else
        std::sort(keys.begin(), keys.end(), std::greater<int>());
    return keys;
}

} // namespace

// Sizes zero, one and two; {3,3} must come back unchanged in either direction.
TEST(QuickSort, EmptyOneAndTwoRows) {
    EXPECT_TRUE(SortKeys({}, true).empty());
    EXPECT_EQ(SortKeys({7}, true), std::vector<int>{7});
    EXPECT_EQ(SortKeys({2, 1}, true), (std::vector<int>{1, 2}));
    EXPECT_EQ(SortKeys({1, 2}, true), (std::vector<int>{1, 2}));
    EXPECT_EQ(SortKeys({1, 2}, false), (std::vector<int>{2, 1}));
    EXPECT_EQ(SortKeys({3, 3}, false), (std::vector<int>{3, 3}));
}

// A fixed seed makes every run the same; each size 0..120 is tried with key ranges 2, 10 and 1000,
// from mostly duplicates to mostly distinct keys, in both directions: 726 comparisons against
// std::sort.
TEST(QuickSort, RandomRowsMatchStdSortBothWays) {
    std::mt19937 random(12345);
    for (int size = 0; size <= 120; ++size) {
        for (int range : {2, 10, 1000}) {
            std::vector<int> keys(static_cast<std::size_t>(size));
            for (int& key : keys)
                key = static_cast<int>(random() % static_cast<unsigned>(range));
            EXPECT_EQ(SortKeys(keys, true), Sorted(keys, true)) << size << '/' << range;
            EXPECT_EQ(SortKeys(keys, false), Sorted(keys, false)) << size << '/' << range;
        }
    }
}

// Already sorted, reversed and all-equal inputs of 500 rows in both directions; for the equal
// input every key is 4, so the result must equal the input.
TEST(QuickSort, OrderedReversedAndEqualRows) {
    std::vector<int> ascending(500);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    const std::vector<int> equal(500, 4);
    for (bool direction : {true, false}) {
        EXPECT_EQ(SortKeys(ascending, direction), Sorted(ascending, direction));
        EXPECT_EQ(SortKeys(descending, direction), Sorted(descending, direction));
        EXPECT_EQ(SortKeys(equal, direction), equal);
    }
}

TEST(QuickSort, SubRangeLeavesTheOtherRowsAlone) {
    const std::vector<int> keys = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    std::vector<int> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0);
    auto compare = [&](int a, int b) {
        const int x = keys[static_cast<std::size_t>(a)];
        const int y = keys[static_cast<std::size_t>(b)];
        return x < y ? -1 : (x == y ? 0 : 1);
    };
    QuickSortRowIndexes(rows, 2, 6, true, compare);
    // Positions 2..6 hold rows 2..6 with keys 7..3; ascending puts row 6 (key 3) first and row 2
    // (key 7) last, so both bounds are inclusive and rows 0, 1, 7, 8, 9 stay where they are.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 6, 5, 4, 3, 2, 7, 8, 9}));
}

TEST(QuickSort, InconsistentComparisonStaysInsideTheRows) {
    // Any fixed answer per pair, even one that is not an order at all, must
    // neither leave the array nor lose rows; only a row equals itself.
    for (int size : {3, 17, 64, 257}) {
        std::vector<int> rows(static_cast<std::size_t>(size));
        std::iota(rows.begin(), rows.end(), 0);
        // Each pair hashes to -1, 0 or 1 using the bits above the lowest seven, so compare(a,b)
        // and compare(b,a) need not be opposite and no order exists.
        auto compare = [&](int a, int b) {
            EXPECT_TRUE(a >= 0 && a < size);
            EXPECT_TRUE(b >= 0 && b < size);
            if (a == b)
                return 0;
            const unsigned h =
                static_cast<unsigned>(a * 2654435761u) ^ static_cast<unsigned>(b * 40503u);
            return (h >> 7) % 3 == 0 ? -1 : ((h >> 7) % 3 == 1 ? 0 : 1);
        };
        for (bool ascending : {true, false}) {
            // Each direction starts from a fresh identity copy; with no defined order, sorting the
            // result afterwards checks only that it is still a permutation.
            std::vector<int> v = rows;
            QuickSortRowIndexes(v, ascending, compare);
            std::sort(v.begin(), v.end());
            EXPECT_EQ(v, rows);
        }
    }
}
