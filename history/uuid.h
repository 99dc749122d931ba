// Random (version 4) UUIDs in their 36-character text form, lower case
// ("3f2b8c1e-9d4a-4e7b-a1c2-0b9e8d7f6a5c"): a snapshot's name in every
// archive, the local one and the team's.
#pragma once

#include <string>
#include <string_view>

namespace history {

// 122 random bits from the system's cryptographic source; throws
// ArchiveError when the system gives none.
std::string NewUuid();

// True for 36 characters: hexadecimal digits (either case) in groups of 8,
// 4, 4, 4 and 12 with '-' between them.
bool IsUuid(std::string_view text);

} // namespace history
