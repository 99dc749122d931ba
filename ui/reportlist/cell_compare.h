// Comparison of two cell texts (code page 936 bytes) for sorting a column:
// the first kind that both texts have decides - hexadecimal number, decimal
// number, date and time, text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class CellKind { Hexadecimal, Decimal, DateTime, Text };

// What a comparison needs of one cell, worked out once: its value in each
// kind it has, and its bytes. A sort makes one key per row instead of parsing
// both texts at every comparison.
struct CellSortKey {
    bool isHex = false;
    // The hexadecimal value's significant digits as lower-case characters
    // (empty for zero), of any length.
    std::string hexDigits;
    bool isDecimal = false;
    double decimal = 0;
    // Seconds, see ParseDateTime.
    std::optional<long long> dateTime;
    std::string bytes;
};

CellSortKey MakeCellSortKey(std::string bytes);

// Returns -1, 0 or 1; `kind` (if given) receives the kind that decided.
int CompareSortKeys(const CellSortKey& a, const CellSortKey& b, CellKind* kind = nullptr);

// Returns -1, 0 or 1.
int CompareCellTexts(std::string_view a, std::string_view b);

// The kind that decided a comparison of a and b (for tests and diagnostics).
CellKind ComparisonKind(std::string_view a, std::string_view b);
