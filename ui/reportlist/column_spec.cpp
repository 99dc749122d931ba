/*
 * Turns a column specification into entries. The text is split at semicolons into pieces and each
 * piece at commas into fields; the first four fields give heading, width, alignment code and
 * editable flag. Fields past the fourth are ignored, and missing ones keep the entry's defaults.
 */
#include "ui/reportlist/column_spec.h"

#include "text/leading_int.h"

namespace {

// Splits at every separator and keeps the non-empty parts, in order.
std::vector<std::string_view> SplitDroppingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs while start <= size so that the part after the last separator is still seen;
    // for "a;;b" the parts are "a" and "b", and start ends at size + 1.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Code 1 is centre and 2 is right; any other number, 0 and negatives included, gives left.
int AlignmentFormat(int code) {
    switch (code) {
    case 1:
        return COLFMT_CENTER;
    case 2:
        return COLFMT_RIGHT;
    default:
        return COLFMT_LEFT;
    }
}

} // namespace

std::vector<ColumnSpecEntry> ParseColumnSpec(std::string_view columnsText) {
    std::vector<ColumnSpecEntry> columns;
    for (std::string_view piece : SplitDroppingEmpty(columnsText, ';')) {
        const std::vector<std::string_view> fields = SplitDroppingEmpty(piece, ',');
        if (fields.empty())
            continue; // a piece such as "," makes no column
        ColumnSpecEntry entry;
        entry.heading.assign(fields[0]);
        if (fields.size() > 1)
            entry.width = text::ReadLeadingInt(fields[1]);
        if (fields.size() > 2)
            entry.format = AlignmentFormat(text::ReadLeadingInt(fields[2]));
        if (fields.size() > 3)
            entry.editable = text::ReadLeadingInt(fields[3]) != 0;
        columns.push_back(std::move(entry));
    }
    return columns;
}
