// delete-group and delete-all: destructive, so nothing is sent without --yes,
// and what the unlocker holds is kept in the record history first, on disk
// before the deletion goes out.
#include "history/snapshot.h"
#include "tools/quillon-cli/cli_history.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/unlocker.h"
#include "transfer/linked_unlocker.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"

namespace cli {

namespace {

// Reads what is about to be deleted and keeps it; the exit status that
// refuses the deletion, or nullopt when it may go ahead.
std::optional<int> KeepBeforeDeletion(Reporter& report, CliHistory& history,
                                      const transfer::GroupRecordsRead& read,
                                      std::vector<history::Snapshot> snapshots, bool allowPartial) {
    // With history off nothing is read or kept here, and the deletion is never refused by this
    // function.
    if (history.Off())
        return std::nullopt;
    const std::string keep = "（--no-history 不保存副本直接删除）";
    // A failed read refuses the deletion, since there are no records to keep as the copy.
    if (!read.status.Ok())
        return report.Finish(kExitDevice, std::string(transfer::kReadFailedText) +
                                              "删除前无法读取要删除的记录存入历史记录，未删除" +
                                              keep);
    // Set before the partial-read check, so the JSON holds the count whether the deletion then
    // goes ahead or is refused.
    report.Data()["unreadable_lines"] = read.unreadableLines;
    if (read.unreadableLines > 0 && !allowPartial)
        return report.Finish(kExitPartialRead,
                             "有 " + std::to_string(read.unreadableLines) +
                                 " 行记录无法识别，存入历史记录的副本不完整，未删除"
                                 "（--allow-partial 仍删除）");
    // Each snapshot is kept OnDisk. The first one that fails stops the loop and refuses the
    // deletion; snapshots kept before it are not undone here.
    for (history::Snapshot& snapshot : snapshots) {
        const history::KeepOutcome kept = history.Keep(snapshot, history::Durability::OnDisk);
        if (!kept.Kept())
            return report.Finish(kExitHistory,
                                 "删除前无法存入历史记录：" + kept.failure + "，未删除" + keep);
    }
    return std::nullopt;
}

} // namespace

int RunDeleteGroup(const GlobalOptions& options, int group, bool confirmed, bool allowPartial) {
    Reporter report("delete-group", options.json);
    report.Data()["group"] = group;
    // Without --yes the command ends with a usage status before any connection, so nothing reaches
    // the unlocker.
    if (!confirmed)
        return report.Finish(kExitUsage, "删除分组会同时删除该分组中存储的所有电子锁记录！"
                                         "确定要删除请加上 --yes");
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    // The history is created only once a connection exists, so the unlocker's port can be given to
    // it before anything is kept.
    CliHistory history(options, report);
    history.SetPort(connection->port);
    transfer::LinkedUnlocker unlocker;
    if (!history.Off()) {
        // The group is read whatever the outcome; KeepBeforeDeletion decides from read.status and
        // read.unreadableLines whether the deletion may follow.
        transfer::GroupRecordsRead read = transfer::ReadGroupRecords(unlocker, group);
        history::Snapshot copy;
        copy.action = history::Action::Deleted;
        copy.group = group;
        copy.records = read.rows;
        if (const std::optional<int> refused =
                KeepBeforeDeletion(report, history, read, {std::move(copy)}, allowPartial))
            return *refused;
    }
    // Reached only when history is off or the copy was kept; a negative result from the unlocker
    // ends with a device status.
    if (transfer::DeleteGroup(unlocker, group) < 0)
        return report.Finish(kExitDevice, transfer::kGroupDeleteFailedText);
    report.Say(transfer::kGroupDeletedText);
    return report.Finish(kExitOk);
}

int RunDeleteAll(const GlobalOptions& options, bool confirmed, bool allowPartial) {
    Reporter report("delete-all", options.json);
    if (!confirmed)
        return report.Finish(kExitUsage, "执行该操作将删除所有分组和所有电子锁记录！"
                                         "确定要删除请加上 --yes");
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    CliHistory history(options, report);
    history.SetPort(connection->port);
    transfer::LinkedUnlocker unlocker;
    if (!history.Off()) {
        // The group list gives the labels (and the groups without records).
        const transfer::GroupListRead groups = transfer::ReadGroupList(unlocker);
        // One read of all records is split by SnapshotsByGroup into one snapshot per group. Only
        // this read's status and unreadable lines decide the refusal below, not the group-list
        // read.
        transfer::GroupRecordsRead all = transfer::ReadAllRecords(unlocker);
        std::vector<history::Snapshot> copies =
            history::SnapshotsByGroup(history::Action::Deleted, groups.groups, all.rows);
        if (const std::optional<int> refused =
                KeepBeforeDeletion(report, history, all, std::move(copies), allowPartial))
            return *refused;
    }
    // Reached only when history is off or every per-group copy was kept; a negative result ends
    // with a device status.
    if (transfer::DeleteAllGroups(unlocker) < 0)
        return report.Finish(kExitDevice, transfer::kAllGroupsDeleteFailedText);
    report.Say(transfer::kAllGroupsDeletedText);
    return report.Finish(kExitOk);
}

} // namespace cli
