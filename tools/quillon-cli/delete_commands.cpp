// delete-group and delete-all: destructive, so nothing is sent without --yes.
#include "linklib/vaultix.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/unlocker.h"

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
        return report.Finish(kExitDevice, kConnectFailedText);
    report.Data()["port"] = connection->port;
    if (vaultix_delete_group(group) < 0)
        return report.Finish(kExitDevice, "删除分组失败！");
    report.Say("分组已删除！");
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
        return report.Finish(kExitDevice, kConnectFailedText);
    report.Data()["port"] = connection->port;
    if (vaultix_flush() < 0)
        return report.Finish(kExitDevice, "删除所有分组时发生错误！");
    report.Say("分组已全部删除！");
    return report.Finish(kExitOk);
}

} // namespace cli
