// The unlocker's command set: one command line in, the reply bytes out. Pure
// (no pty, no clock), so that each command can be tested on its own.
#pragma once

#include "tools/unlocker-sim/options.h"

#include <cstdint>
#include <string>

namespace unlocker_sim {

// The command in a received line (without its CR LF): stray bytes before
// "AT" (noise, a lone line end) are dropped.
std::string CommandOf(const std::string& rawLine);

// Carries out `command` on the store in `unlocker.groups` and answers it:
// the reply text with its closing "OK\r\n", or "ERROR\r\n" for an unknown
// command or a malformed argument. AT+ISYNCTIME keeps its value in
// `lastSyncTime`. `now` is the time text given to the records and groups
// that a write line creates.
std::string ExecuteCommand(const std::string& command, Options& unlocker,
                           std::int64_t& lastSyncTime, const std::string& now);

} // namespace unlocker_sim
