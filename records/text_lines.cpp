/*
 * Both splitters return views into the caller's text, so that text must outlive the result; no
 * bytes of it are copied.
 */
#include "records/text_lines.h"

namespace records {

std::vector<TextLine> SplitLines(std::string_view text) {
    std::vector<TextLine> lines;
    std::size_t number = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        if (i > start)
            lines.push_back({text.substr(start, i - start), number});
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i; // CR LF ends one line, not two
        ++number;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back({text.substr(start), number});
    return lines;
}

std::optional<std::vector<std::string_view>> SplitFields(std::string_view line,
                                                         std::size_t fieldCount) {
    std::vector<std::string_view> fields;
    fields.reserve(fieldCount);
    std::size_t start = 0;
    // Collects fieldCount - 1 comma-ended fields; with fieldCount 0 or 1 the loop never runs and
    // the whole line is the single field.
    while (fields.size() + 1 < fieldCount) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
            return std::nullopt;
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

} // namespace records
