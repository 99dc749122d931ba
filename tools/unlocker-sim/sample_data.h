// Sample groups and records of the real formats, the same on every run.
#pragma once

#include "tools/unlocker-sim/store.h"

#include <string>
#include <vector>

namespace unlocker_sim {

// `groups` groups numbered from 1 with `recordsPerGroup` records each,
// labelled with the group number and `labelSuffix` (code page 936; by
// default "号仓库").
std::vector<Group> SampleGroups(int groups, int recordsPerGroup);
std::vector<Group> SampleGroups(int groups, int recordsPerGroup, const std::string& labelSuffix);

} // namespace unlocker_sim
