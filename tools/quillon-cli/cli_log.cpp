#include "tools/quillon-cli/cli_log.h"

#include "oplog/oplog.h"
#include "text/cp936.h"
#include "transfer/operator_texts.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cli {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> g_override;
bool g_open = false;

std::string ProgramDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

void EnsureOpen() {
    if (g_open)
        return;
    g_open = true; // one attempt: a log that cannot be opened stays closed
    SetLogDirectory(g_override ? *g_override : DefaultLogDirectory());
    OpenLog();
}

// A path as the program logs it: code page 936 bytes; a name that code page
// 936 cannot hold goes in with its file-system bytes.
std::string LogArgument(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    const std::string full = error ? path : absolute.lexically_normal().string();
    std::string bytes;
    return text::Utf8ToCp936(full, bytes) ? bytes : full;
}

void LogPathLine(const char* formatUtf8, const std::string& path) {
    EnsureOpen();
    WriteLog(1, text::ToCp936(formatUtf8).c_str(), LogArgument(path).c_str());
}

} // namespace

void ChooseCliLog(const std::optional<std::string>& directoryOverride) {
    g_override = directoryOverride;
    if (g_open)
        CloseLog();
    g_open = false;
}

std::string DefaultLogDirectory() {
    return ChooseLogDirectory(ProgramDirectory(), DefaultUserDataDirectory());
}

void LogImport(const std::string& path) {
    LogPathLine("从文件[%s]中导入电子锁授权信息", path);
}

void LogExport(const std::string& path) {
    LogPathLine("导出电子锁信息到文件[%s]", path);
}

void LogWrite() {
    EnsureOpen();
    WriteLog(1, "%s", text::ToCp936(transfer::kWriteLogLine).c_str());
}

} // namespace cli
