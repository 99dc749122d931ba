// The operation log of the command-line companion: the same log.txt as the
// installed program (its directory when writable, else the per-user data
// directory ~/.local/share/Quillon), or a directory given with --log-dir.
// The log is opened at the first line, so commands that log nothing never
// touch it.
#pragma once

#include <optional>
#include <string>

namespace cli {

// Where the log goes; call once before the first line.
void ChooseCliLog(const std::optional<std::string>& directoryOverride);

// The directory the program's log lives in: the directory of this executable
// (installed beside the program) when a log can be written there, otherwise
// $XDG_DATA_HOME/Quillon or ~/.local/share/Quillon.
std::string DefaultLogDirectory();

// The level-1 lines the program writes for the same actions. Paths are made
// absolute and go in as the argument of "%s".
void LogImport(const std::string& path); // "从文件[%s]中导入电子锁授权信息"
void LogExport(const std::string& path); // "导出电子锁信息到文件[%s]"
void LogWrite();                         // "写入电子锁信息到解锁器"

} // namespace cli
