/*
 * Checks an import file in passes over the same bytes. First every line is decoded from code page
 * 936 and the undecodable ones are noted. Then the parsed rows and skipped short lines add their
 * problems, except on lines already noted, and the problems are sorted by line. ReadImportFile
 * turns each read failure into a Chinese reason naming the path.
 */
#include "tools/quillon-cli/import_file.h"

#include "records/record_file_io.h"

#include "records/text_lines.h"
#include "records/validation.h"
#include "text/cp936.h"
#include "tools/quillon-cli/system_error_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace cli {

namespace {

std::string ErrnoText(int error) {
    return "（" + SystemErrorText(error) + "）";
}

} // namespace

ImportCheck CheckImportText(std::string_view bytes, std::optional<int> group) {
    ImportCheck check;
    std::vector<std::size_t> undecodable;
    // The binary_search in isUndecodable needs `undecodable` in ascending order, the order in
    // which lines are visited here.
    for (const records::TextLine& line : records::SplitLines(bytes)) {
        std::string utf8;
        if (!text::Cp936ToUtf8(line.text, utf8)) {
            undecodable.push_back(line.number);
            check.problems.push_back({line.number, "不是代码页 936（GBK）文本"});
        }
    }
    const auto isUndecodable = [&](std::size_t line) {
        return std::binary_search(undecodable.begin(), undecodable.end(), line);
    };

    records::ImportResult parsed = records::ParseImportText(bytes, group);
    // A short line that is also undecodable reports only its encoding problem, so each line gets
    // one reason.
    for (std::size_t line : parsed.skippedLines) {
        if (!isUndecodable(line))
            check.problems.push_back({line, records::kShortLineReason});
    }
    for (const records::ImportRow& row : parsed.rows) {
        if (isUndecodable(row.lineNumber))
            continue; // its bytes mean nothing; the encoding problem says it all
        const std::vector<records::FieldError> errors = records::CheckRecord(row.record);
        if (!errors.empty())
            check.problems.push_back(
                {row.lineNumber, text::Cp936ToUtf8Lossless(records::FieldErrorsText(errors))});
    }
    // The sort is stable, so problems on the same line keep the order in which they were added.
    std::stable_sort(check.problems.begin(), check.problems.end(),
                     [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
    check.rows = std::move(parsed.rows);
    return check;
}

bool ReadImportFile(const std::string& path, std::string& bytes, std::string& reason) {
    switch (records::ReadWholeFile(path, bytes)) {
    case records::ReadFileResult::Ok:
        return true;
    case records::ReadFileResult::Missing:
        reason = "文件不存在：" + path;
        return false;
    case records::ReadFileResult::NotRegularFile:
        reason = "不是普通文件：" + path;
        return false;
    case records::ReadFileResult::CannotOpen:
        reason = "无法打开文件：" + path + ErrnoText(errno);
        return false;
    case records::ReadFileResult::TooLarge:
        // Shifting by 20 gives the limit in whole MiB, rounded down.
        reason = "文件太大（超过 " + std::to_string(records::kMaxRecordFileBytes >> 20) +
                 " MiB）：" + path;
        return false;
    case records::ReadFileResult::ReadError:
        reason = "读取文件失败：" + path + ErrnoText(errno);
        return false;
    }
    // Covers a result value outside the cases listed above.
    return false;
}

} // namespace cli
