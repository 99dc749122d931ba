// Where the team archive's connection string is kept: the program's own
// settings (wxConfig: HKCU\Software\Norvane-Harlo\Quillon on Windows,
// ~/.Quillon on Linux), under Team/ConnInfo, so that the program and
// quillon-cli share it. Never a password: libpq's password file holds that.
#pragma once

#include <string>

namespace team {

// The connection string as configured; empty when none is.
std::string ConfiguredConnInfo();
// Stores it (empty: the team archive is not used). False when the settings
// could not be written.
bool StoreConnInfo(const std::string& conninfo);

} // namespace team
