/*
 * Turns stored action numbers and times into text, and splits the records of one reply into one
 * snapshot per group, keeping the order in which groups first appear.
 */
#include "history/snapshot.h"

#include <cstdlib>
#include <ctime>
#include <map>

namespace history {

const char* ActionText(Action action) {
    switch (action) {
    case Action::Read:
        return "读取";
    case Action::Written:
        return "写入";
    case Action::Imported:
        return "导入";
    case Action::Exported:
        return "导出";
    case Action::Deleted:
        return "删除前";
    }
    // Reached only for a value outside the enum, such as a number cast from an unknown stored
    // value.
    return "?";
}

// Relies on the actions being the contiguous numbers 1 to 5: 0 or 6 gives nullopt.
std::optional<Action> ActionOf(int stored) {
    if (stored < static_cast<int>(Action::Read) || stored > static_cast<int>(Action::Deleted))
        return std::nullopt;
    return static_cast<Action>(stored);
}

std::string LocalTimeText(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char text[32] = {};
    // The 19 characters of the format and the terminator fit in 32 bytes.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::vector<Snapshot> SnapshotsByGroup(Action action,
                                       const std::vector<records::GroupEntry>& listed,
                                       std::vector<records::LockRecord> all) {
    std::vector<Snapshot> snapshots;
    // An index rather than a reference or iterator, because emplace_back may reallocate and move
    // earlier snapshots.
    std::map<int, std::size_t> at; // group number -> its snapshot
    const auto snapshotOf = [&](int group) -> Snapshot& {
        auto [it, added] = at.try_emplace(group, snapshots.size());
        if (added) {
            Snapshot& s = snapshots.emplace_back();
            s.action = action;
            s.group = group;
        }
        return snapshots[it->second];
    };
    // Listed groups come first so they keep the listing's order; groups only the records name are
    // appended after them.
    for (const records::GroupEntry& g : listed) {
        Snapshot& s = snapshotOf(g.number);
        s.label = g.label;
        s.groupCreated = g.creationTime;
    }
    for (records::LockRecord& r : all) {
        // atoi gives 0 for a group text that is not a number, so such records go to group 0's
        // snapshot.
        Snapshot& s = snapshotOf(std::atoi(r.group.c_str()));
        // The number comes from the count of rows already in this group's snapshot, so numbering
        // starts again for each group.
        r.rowNumber = records::RowNumberText(s.records.size());
        s.records.push_back(std::move(r));
    }
    return snapshots;
}

} // namespace history
