// Comparison of two cell texts (code page 936 bytes) for sorting a column:
// the first kind that both texts have decides - hexadecimal number, decimal
// number, date and time, text.
#pragma once

#include <string_view>

enum class CellKind { Hexadecimal, Decimal, DateTime, Text };

// Returns -1, 0 or 1.
int CompareCellTexts(std::string_view a, std::string_view b);

// The kind that decided a comparison of a and b (for tests and diagnostics).
CellKind ComparisonKind(std::string_view a, std::string_view b);
