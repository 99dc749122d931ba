// Parser of the column specification string of CGridListCtrl:
// "heading, width, alignment, editable; heading, ...".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// List-view column formats (the values of the Windows list control).
enum ColumnFormat : int {
    COLFMT_LEFT = 0,
    COLFMT_RIGHT = 1,
    COLFMT_CENTER = 2,
};

struct ColumnSpecEntry {
    std::string heading; // exactly as written, blanks kept
    int width = 100;
    int format = COLFMT_LEFT;
    bool editable = true;
};

// Pieces are split at ';' and fields at ','; empty pieces and fields are
// dropped. Numbers are read as atoi reads them. A piece without any field
// makes no column.
std::vector<ColumnSpecEntry> ParseColumnSpec(std::string_view columnSpec);
