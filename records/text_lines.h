// Lines and comma-separated fields of record text (unlocker replies, import
// files). Byte-safe for code page 936: ',', CR and LF are never the second
// byte of a double-byte character.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace records {

struct TextLine {
    std::string_view text; // without its line end; never empty
    std::size_t number;    // 1-based line number in the whole text
};

// Every CR and every LF ends a line; empty lines are dropped. Line numbers
// count line ends as an editor does: CR LF is one line end, a lone CR or a
// lone LF is one too, so blank lines still advance the number. A last line
// without a line end is kept. The views point into `text`.
std::vector<TextLine> SplitLines(std::string_view text);

// The first `fieldCount` - 1 fields end at the next comma; the last runs to
// the end of the line, further commas included. std::nullopt when the line
// holds fewer than `fieldCount` - 1 commas. Nothing is trimmed or unquoted.
std::optional<std::vector<std::string_view>> SplitFields(std::string_view line,
                                                         std::size_t fieldCount);

} // namespace records
