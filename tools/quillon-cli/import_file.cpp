#include "tools/quillon-cli/import_file.h"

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
    for (std::size_t line : parsed.skippedLines) {
        if (!isUndecodable(line))
            check.problems.push_back({line, "字段不足：记录行须有五个以逗号分隔的字段"});
    }
    for (const records::ImportRow& row : parsed.rows) {
        if (isUndecodable(row.lineNumber))
            continue; // its bytes mean nothing; the encoding problem says it all
        const std::vector<records::FieldError> errors = records::CheckRecord(row.record);
        if (!errors.empty())
            check.problems.push_back(
                {row.lineNumber, text::Cp936ToUtf8Lossless(records::FieldErrorsText(errors))});
    }
    std::stable_sort(check.problems.begin(), check.problems.end(),
                     [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
    check.rows = std::move(parsed.rows);
    return check;
}

bool ReadImportFile(const std::string& path, std::string& bytes, std::string& reason) {
    namespace fs = std::filesystem;
    bytes.clear();
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (!fs::exists(status)) {
        reason = "文件不存在：" + path;
        return false;
    }
    if (!fs::is_regular_file(status)) {
        reason = "不是普通文件：" + path;
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        reason = "无法打开文件：" + path + ErrnoText(errno);
        return false;
    }
    char chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.append(chunk, n);
        if (bytes.size() > kMaxImportFileBytes) {
            reason = "文件太大（超过 16 MiB）：" + path;
            bytes.clear();
            return false;
        }
        if (n < sizeof chunk)
            break;
    }
    if (std::ferror(file.get())) {
        reason = "读取文件失败：" + path + ErrnoText(errno);
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace cli
