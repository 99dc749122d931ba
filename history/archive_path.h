// Where the program and quillon-cli keep the archive: history.sqlite3 in the
// per-user data directory (~/.local/share/Quillon, %APPDATA%\Quillon).
#pragma once

#include <string>

namespace history {

// The path, UTF-8 on every system, its folder created (and on POSIX made
// 0700); empty when there is no per-user data directory (no HOME, no
// APPDATA).
std::string DefaultArchivePath();

} // namespace history
