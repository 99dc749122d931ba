// A UUID between its 36-character text form (what history::Snapshot holds)
// and the 16 bytes the server's binary format carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace team {

// The 16 bytes of "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hex digits in
// either case); nullopt for anything else.
std::optional<std::string> UuidBytes(std::string_view text);
// The lower-case text form of 16 bytes.
std::string UuidText(std::string_view bytes16);

} // namespace team
