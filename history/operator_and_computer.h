// Who stores a snapshot and where: the operator's account name on this
// computer and the computer's name, both UTF-8. The archive does not fill
// them in by itself; whoever stores a snapshot sets them (history_keeper).
#pragma once

#include <string>

namespace history {

// POSIX: the name of the effective user (its passwd entry, else $USER);
// Windows: GetUserNameW. Empty when none can be found.
std::string CurrentOperator();

// POSIX: gethostname; Windows: the DNS host name, else the NetBIOS name.
// Empty when none can be found.
std::string CurrentComputer();

} // namespace history
