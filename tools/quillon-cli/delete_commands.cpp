// delete-group and delete-all: destructive, so nothing is sent without --yes.
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/unlocker.h"
#include "transfer/linked_unlocker.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"

namespace cli {

int RunDeleteGroup(const GlobalOptions& options, int group, bool confirmed) {
    Reporter report("delete-group", options.json);
    report.Data()["group"] = group;
    if (!confirmed)
        return report.Finish(kExitUsage, "删除分组会同时删除该分组中存储的所有电子锁记录！"
                                         "确定要删除请加上 --yes");
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    transfer::LinkedUnlocker unlocker;
    if (transfer::DeleteGroup(unlocker, group) < 0)
        return report.Finish(kExitDevice, transfer::kGroupDeleteFailedText);
    report.Say(transfer::kGroupDeletedText);
    return report.Finish(kExitOk);
}

int RunDeleteAll(const GlobalOptions& options, bool confirmed) {
    Reporter report("delete-all", options.json);
    if (!confirmed)
        return report.Finish(kExitUsage, "执行该操作将删除所有分组和所有电子锁记录！"
                                         "确定要删除请加上 --yes");
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    transfer::LinkedUnlocker unlocker;
    if (transfer::DeleteAllGroups(unlocker) < 0)
        return report.Finish(kExitDevice, transfer::kAllGroupsDeleteFailedText);
    report.Say(transfer::kAllGroupsDeletedText);
    return report.Finish(kExitOk);
}

} // namespace cli
