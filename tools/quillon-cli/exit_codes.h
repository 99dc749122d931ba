// The exit status of quillon-cli, documented in README.md and the manual page.
#pragma once

namespace cli {

enum ExitCode : int {
    kExitOk = 0,           // everything done
    kExitDevice = 1,       // no unlocker found, or it did not answer in time
    kExitUsage = 2,        // bad arguments
    kExitInvalidInput = 3, // a file that is missing, unreadable or holds invalid records
    kExitPartialWrite = 4, // a write that stopped or was refused before every record was in
    kExitPartialRead = 5,  // an export or deletion refused: the group was not read whole
    kExitHistory = 6,      // a deletion refused: its copy could not be kept in the history
};

} // namespace cli
