// An import-format record file checked before anything of it may reach the
// unlocker: every line that is not code page 936 text, has too few fields or
// holds an invalid record is reported with its 1-based line number and the
// reason. The program's import skips short lines silently; here they count
// as invalid, since a line that vanishes unnoticed would be a record lost.
#pragma once

#include "records/record_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct LineProblem {
    std::size_t line;   // 1-based
    std::string reason; // UTF-8, Chinese

    bool operator==(const LineProblem&) const = default;
};

struct ImportCheck {
    std::vector<records::ImportRow> rows; // every record line, valid or not
    std::vector<LineProblem> problems;    // in line order; empty: the file may be written
    bool Valid() const { return problems.empty(); }
};

// Checks the bytes of an import file. `group` becomes every record's group.
ImportCheck CheckImportText(std::string_view bytes, std::optional<int> group);

// Reads a whole regular file (records::ReadWholeFile). False with a Chinese
// reason (UTF-8) when it is missing, not a regular file, unreadable or larger
// than records::kMaxRecordFileBytes.
bool ReadImportFile(const std::string& path, std::string& bytes, std::string& reason);

} // namespace cli
