// The unlocker's store: numbered groups of lock records, kept in ascending
// order of group number. All texts are code page 936 bytes, as on the wire.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace unlocker_sim {

struct LockRecord {
    std::string barcode;     // outdoor-unit barcode
    std::string model;       // the third field of a lock line
    std::string lockState;   // "1" not unlocked, "0" unlocked
    std::string authCode;    // authorization code
    std::string collectedAt; // collection time text
    std::string method;      // "1" scan, "2" wireless, "3" manual
};

struct Group {
    int number = 0;
    std::string label;
    std::string createdAt;
    std::vector<LockRecord> records;
};

// Creation and collection times read "%Y-%m-%d %H:%M:%S".
std::string TimeText(const std::tm& time);

// The group numbered `number`, made (labelled `label`, created `createdAt`)
// and put in its place when there is none.
Group& FindOrAddGroup(std::vector<Group>& groups, int number, const std::string& label,
                      const std::string& createdAt);

// Empties group `number`; the group stays. No such group: nothing happens.
void FlushGroup(std::vector<Group>& groups, int number);

// Removes group `number` with its records. No such group: nothing happens.
void DeleteGroup(std::vector<Group>& groups, int number);

} // namespace unlocker_sim
