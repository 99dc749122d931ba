// team: the company's shared record history on PostgreSQL (team/):
// configure the connection, set up the server, see and push the uploads,
// prune as the administrator. `history --team` searches it.
#include "tools/quillon-cli/cli_history.h"
#include "team/archive_outbox.h"
#include "team/connect.h"
#include "team/outbox_upload.h"
#include "team/server_schema.h"
#include "settings/team_config.h"
#include "team/team_error.h"
#include "team/team_settings.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"

namespace cli {

namespace {

// Shown when neither --conninfo nor the program's settings provide a connection string.
constexpr char kNotConfigured[] =
    "没有设置团队档案的连接（quillon-cli team configure \"host=… dbname=… user=…\"）";

// The settings of a connection string, their TLS mode in the report (and a
// warning when it is weak); throws SettingsError when it does not parse.
team::TeamSettings ParsedConnInfo(Reporter& report, const std::string& conninfo) {
    // ssl_mode and weak_tls are added to the report, and the weak-TLS warning goes to stderr in
    // both output modes. A SettingsError propagates to the caller.
    team::TeamSettings settings = team::ParseSettings(conninfo);
    report.Data()["ssl_mode"] = settings.sslMode;
    report.Data()["weak_tls"] = settings.weakTls;
    if (settings.weakTls)
        report.Note(team::WeakTlsText(settings));
    return settings;
}

// A connection string that does not parse ends the command with kExitInvalidInput.
int BadConnInfo(Reporter& report, const team::SettingsError& e) {
    return report.Finish(kExitInvalidInput, std::string("连接字符串有误：") + e.what());
}

// The settings of --conninfo, or of the program's configuration; nullopt
// (the command finished) when there are none or they do not parse.
std::optional<team::TeamSettings> SettingsOf(Reporter& report, const TeamOptions& options,
                                             int& status) {
    // --conninfo takes precedence over the stored string. An empty result, from nothing stored or
    // an empty --conninfo, finishes the command.
    const std::string conninfo = options.conninfo.value_or(team::ConfiguredConnInfo());
    if (conninfo.empty()) {
        status = report.Finish(kExitInvalidInput, kNotConfigured);
        return std::nullopt;
    }
    // Whenever this returns nullopt, `status` holds the exit code that Finish already returned,
    // and the caller returns it unchanged.
    try {
        return ParsedConnInfo(report, conninfo);
    } catch (const team::SettingsError& e) {
        status = BadConnInfo(report, e);
        return std::nullopt;
    }
}

// An empty string clears the stored connection without parsing. Any other string must parse first,
// so a bad string is never stored. --conninfo plays no part here.
int Configure(Reporter& report, const TeamOptions& options) {
    const std::string& conninfo = *options.configure;
    if (!conninfo.empty()) {
        try {
            ParsedConnInfo(report, conninfo);
        } catch (const team::SettingsError& e) {
            return BadConnInfo(report, e);
        }
    }
    if (!team::StoreConnInfo(conninfo))
        return report.Finish(kExitInvalidInput, "无法写入程序的设置");
    report.Data()["conninfo"] = conninfo;
    report.Say(conninfo.empty() ? "已取消团队档案的连接" : "已保存团队档案的连接：" + conninfo);
    return report.Finish(kExitOk);
}

} // namespace

int RunTeam(const GlobalOptions& options, const TeamOptions& teamOptions) {
    Reporter report("team", options.json);
    // configure is handled before any settings are looked up, so it works when nothing is stored
    // yet.
    if (teamOptions.configure)
        return Configure(report, teamOptions);
    int status = kExitOk;
    const std::optional<team::TeamSettings> settings = SettingsOf(report, teamOptions, status);
    if (!settings)
        return status;
    report.Data()["conninfo"] = settings->conninfo;
    try {
        // status and sync both open the local archive through ArchivePathOf(options) and record
        // its pending count first.
        if (teamOptions.sync || teamOptions.status) {
            team::ArchiveOutbox outbox(ArchivePathOf(options));
            const std::int64_t pending = outbox.PendingCount();
            report.Data()["pending"] = pending;
            if (teamOptions.status) {
                const team::Connection conn = team::Connect(*settings);
                // A version of 0 or less means the server answered but holds no team archive yet,
                // which ends with kExitDevice.
                const int version = team::ServerSchemaVersion(conn.get());
                report.Data()["reachable"] = true;
                report.Data()["schema_version"] = version;
                report.Say("已连接团队档案（结构版本 " + std::to_string(version) + "），等待上传 " +
                           std::to_string(pending) + " 个快照");
                return report.Finish(version > 0 ? kExitOk : kExitDevice,
                                     version > 0
                                         ? std::string()
                                         : "服务器上还没有团队档案（quillon-cli team init）");
            }
            // Only sync reaches this point. The pending count after the upload replaces the one
            // recorded above.
            const team::SyncReport sync = team::SyncNow(*settings, outbox);
            report.Data()["stored"] = sync.counts.stored;
            report.Data()["already_there"] = sync.counts.alreadyThere;
            report.Data()["refused"] = sync.counts.refused;
            report.Data()["pending"] = sync.pending;
            report.Say("已上传 " + std::to_string(sync.counts.stored) + " 个快照（" +
                       std::to_string(sync.counts.alreadyThere) + " 个早已在服务器上），仍有 " +
                       std::to_string(sync.pending) + " 个等待上传");
            // Any refused snapshot makes the run end with kExitInvalidInput, even though the other
            // snapshots were stored.
            if (sync.counts.refused > 0)
                return report.Finish(kExitInvalidInput, "服务器拒收 " +
                                                            std::to_string(sync.counts.refused) +
                                                            " 个快照：" + sync.counts.refusal);
            return report.Finish(kExitOk);
        }
        // Only init and prune remain, and both need a live connection.
        const team::Connection conn = team::Connect(*settings);
        if (teamOptions.init) {
            const int before = team::InitServer(conn.get());
            report.Data()["schema_version"] = team::kServerSchemaVersion;
            report.Data()["previous_version"] = before;
            report.Say("团队档案已就绪（结构版本 " + std::to_string(team::kServerSchemaVersion) +
                       "）");
            return report.Finish(kExitOk);
        }
        // prune is the last possible nested subcommand, and its --older-than is required, so
        // pruneDays holds a value here.
        const std::int64_t pruned = team::Prune(conn.get(), *teamOptions.pruneDays);
        report.Data()["pruned"] = pruned;
        report.Say("已从团队档案删除 " + std::to_string(pruned) + " 个快照");
        return report.Finish(kExitOk);
    } catch (const team::TeamError& e) {
        // "reachable" is false only for the Unreachable kind; every other TeamError means the
        // server was reached.
        report.Data()["reachable"] = e.kind() != team::TeamError::Kind::Unreachable;
        return report.Finish(kExitDevice, std::string("无法连接服务器：") + e.what());
    } catch (const std::exception& e) {
        // Any other exception ends with the archive message and kExitInvalidInput.
        return report.Finish(kExitInvalidInput, std::string("无法使用历史记录档案：") + e.what());
    }
}

} // namespace cli
