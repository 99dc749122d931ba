// The record lines of the unlocker's protocol, as the unlocker sends them
// (group lines, lock lines, ended by CR LF) and as the program writes them
// (write lines, without their line end). Standard C++ only: the tests, the
// benchmarks (the Windows one included) and the demo build their lines here.
#pragma once

#include "tools/unlocker-sim/store.h"

#include <optional>
#include <string>
#include <vector>

namespace unlocker_sim {

// "number,label,createdAt\r\n"
std::string GroupLine(const Group& group);

// "group,barcode,model,state,auth,collectedAt,method\r\n": the reply lines of
// AT+IREADLOCK2.
std::string LockLine(int group, const LockRecord& record);

// "group,barcode,state,auth\r\n": the older AT+IREADLOCK, our choice of form.
std::string OlderLockLine(int group, const LockRecord& record);

// "group,barcode,0,state,auth": the argument of AT+IWRITELOCK= (the program
// ends each with LF in the text it hands to vaultix_write).
std::string WriteLine(int group, const std::string& barcode, const std::string& lockState,
                      const std::string& authCode);

// Every group's line, in order.
std::string GroupLines(const std::vector<Group>& groups);

// The lock lines of group `only`, or of every group when it is empty.
std::string LockLines(const std::vector<Group>& groups, std::optional<int> only = std::nullopt);
std::string OlderLockLines(const std::vector<Group>& groups,
                           std::optional<int> only = std::nullopt);

} // namespace unlocker_sim
