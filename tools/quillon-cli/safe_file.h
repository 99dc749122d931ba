// Writes a whole file so that it is either complete or not there at all: the
// bytes go to a temporary file in the same directory, every write, the sync
// and the close are checked, and only then is it renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// False with a Chinese reason (UTF-8); the target is then unchanged and no
// temporary file is left behind.
bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& reason);

} // namespace cli
