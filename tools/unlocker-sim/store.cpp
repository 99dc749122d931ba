/*
 * Keeps the groups vector sorted by number. FindOrAddGroup returns an existing group unchanged or
 * inserts a new one before the first larger number, and FlushGroup and DeleteGroup act on every
 * group with that number, doing nothing when none matches.
 */
#include "tools/unlocker-sim/store.h"

#include <algorithm>

namespace unlocker_sim {

std::string TimeText(const std::tm& time) {
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &time);
    return buffer;
}

Group& FindOrAddGroup(std::vector<Group>& groups, int number, const std::string& label,
                      const std::string& createdAt) {
    for (Group& g : groups) {
        if (g.number == number) {
            return g;
        }
    }
    Group g;
    g.number = number;
    g.label = label;
    g.createdAt = createdAt;
    // For example, numbers 1, 4, 9 plus 5 give 1, 4, 5, 9. The returned reference may dangle after
    // a later insert.
    auto pos = std::find_if(groups.begin(), groups.end(),
                            [number](const Group& other) { return other.number > number; });
    return *groups.insert(pos, std::move(g));
}

void FlushGroup(std::vector<Group>& groups, int number) {
    for (Group& g : groups) {
        if (g.number == number) {
            g.records.clear();
        }
    }
}

void DeleteGroup(std::vector<Group>& groups, int number) {
    std::erase_if(groups, [number](const Group& g) { return g.number == number; });
}

} // namespace unlocker_sim
