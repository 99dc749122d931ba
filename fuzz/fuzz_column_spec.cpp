// Invariants of the column specification of the report list
// (ui/reportlist/column_spec.h), for any bytes: no crash; every column has a
// heading without separators and one of the three formats; and the columns
// written back as a specification parse to the same columns.
#include "fuzz/fuzz_check.h"
#include "ui/reportlist/column_spec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The alignment code of the specification for a format (0 left, 1 centre,
// 2 right).
int AlignmentCode(int format) {
    return format == COLFMT_CENTER ? 1 : format == COLFMT_RIGHT ? 2 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view spec(reinterpret_cast<const char*>(data), size);

    const auto columns = ParseColumnSpec(spec);
    std::string written;
    for (const ColumnSpecEntry& column : columns) {
        FUZZ_CHECK(!column.heading.empty());
        FUZZ_CHECK(column.heading.find_first_of(";,") == std::string::npos);
        FUZZ_CHECK(column.format == COLFMT_LEFT || column.format == COLFMT_CENTER ||
                   column.format == COLFMT_RIGHT);
        written += column.heading + "," + std::to_string(column.width) + "," +
                   std::to_string(AlignmentCode(column.format)) + "," +
                   (column.editable ? "1" : "0") + ";";
    }

    const auto again = ParseColumnSpec(written);
    FUZZ_CHECK(again.size() == columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        FUZZ_CHECK(again[i].heading == columns[i].heading);
        FUZZ_CHECK(again[i].width == columns[i].width);
        FUZZ_CHECK(again[i].format == columns[i].format);
        FUZZ_CHECK(again[i].editable == columns[i].editable);
    }
    return 0;
}
