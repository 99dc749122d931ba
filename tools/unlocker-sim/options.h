// What a simulator starts from: where it links, its state file, what the
// unlocker reports and stores, and the faults.
#pragma once

#include "tools/unlocker-sim/faults.h"
#include "tools/unlocker-sim/store.h"

#include <string>
#include <vector>

namespace unlocker_sim {

struct Options {
    std::string linkPath;  // symbolic link to the pty created here, e.g. DIR/COM3
    std::string statePath; // loaded at Start when it exists, saved at Stop; empty: none
    std::string battery = "85";
    std::string version = "V2.1";
    std::vector<Group> groups;
    Faults faults;
    // Label of a group that a write line creates: the group number followed
    // by this text (code page 936; default "号仓库").
    std::string labelSuffix = "\xBA\xC5\xB2\xD6\xBF\xE2";
    // false keeps Start from loading statePath (the caller loaded it
    // already); Stop still saves to it.
    bool loadStateAtStart = true;
};

} // namespace unlocker_sim
