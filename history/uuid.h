// Random (version 4) UUIDs in their 36-character text form, lower case
// ("3f2b8c1e-9d4a-4e7b-a1c2-0b9e8d7f6a5c"): a snapshot's name in every
// archive, the local one and the team's, whose server keeps the 16 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace history {

// 122 random bits from the system's cryptographic source; throws
// ArchiveError when the system gives none.
std::string NewUuid();

// The 16 bytes of "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hexadecimal digits
// in either case, '-' between groups of 8, 4, 4, 4 and 12); nullopt for
// anything else.
std::optional<std::string> UuidBytes(std::string_view text);
// The lower-case text form of 16 bytes.
std::string UuidText(std::string_view bytes16);

// True for the text form UuidBytes takes.
inline bool IsUuid(std::string_view text) {
    return UuidBytes(text).has_value();
}

} // namespace history
