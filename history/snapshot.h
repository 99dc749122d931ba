// A snapshot: one group as it stood at one moment, with what happened to it.
// Texts are code page 936 bytes as the unlocker and the record files hold
// them (the file path alone is UTF-8); times are seconds since 1970 (UTC).
#pragma once

#include "records/lock_record.h"
#include "records/reply_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace history {

// What happened to the group; the numbers are stored in the archive.
enum class Action : int {
    Read = 1,     // read from the unlocker
    Written = 2,  // the list sent to the unlocker
    Imported = 3, // rows of a record file put into the list
    Exported = 4, // the list saved to a record file
    Deleted = 5,  // as it stood before it was deleted on the unlocker
};

// "读取", "写入", "导入", "导出", "删除前" (UTF-8).
const char* ActionText(Action action);
// The action of a stored number; nullopt for one this program does not know.
std::optional<Action> ActionOf(int stored);

struct Snapshot {
    std::int64_t id = 0; // given by the archive
    // The same snapshot in every archive, local and the team's: a random
    // UUID in its 36-character text form, given when first stored.
    std::string uuid;
    std::int64_t takenAt = 0;
    // When the same content was last seen again (a repeat of a group's newest
    // snapshot only moves this on); takenAt when never seen again.
    std::int64_t lastSeenAt = 0;
    // Who and where (UTF-8): the operator's account name on this computer and
    // the computer's host name.
    std::string operatorName;
    std::string computer;
    Action action = Action::Read;
    std::string port;    // "COM3"; empty when not known
    std::string version; // the unlocker's software version; empty when not known
    std::optional<int> group;
    std::string label;
    std::string groupCreated;
    std::string filePath; // UTF-8: the record file of an import or an export
    int sent = -1;        // a write's lines sent and accepted; -1 otherwise
    int accepted = -1;
    int recordCount = 0; // records.size() once stored; the count alone in a listing
    std::vector<records::LockRecord> records;
};

// "%Y-%m-%d %H:%M:%S" of a time in local time.
std::string LocalTimeText(std::int64_t seconds);

// The records of every group in one reply (all records) as one snapshot a
// group: every listed group (an empty one too, for its label), then any
// group that only the records name; each group's rows numbered from 1.
std::vector<Snapshot> SnapshotsByGroup(Action action,
                                       const std::vector<records::GroupEntry>& listed,
                                       std::vector<records::LockRecord> all);

} // namespace history
