// history: the record history the program keeps (history/archive.h): list
// snapshots, show one, export one to a record file, set the retention
// limits and prune.
#include "history/archive.h"
#include "tools/quillon-cli/cli_history.h"
#include "records/record_file.h"
#include "records/validation.h"
#include "team/connect.h"
#include "settings/team_config.h"
#include "team/team_error.h"
#include "team/team_search.h"
#include "team/team_settings.h"
#include "text/cp936.h"
#include "tools/quillon-cli/cli_log.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/safe_file.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace cli {

namespace {

// Stable names of the actions for scripts.
const char* ActionName(history::Action action) {
    // Each enumerator maps to a fixed lowercase word; the return after the switch covers a value
    // outside the enumeration.
    switch (action) {
    case history::Action::Read:
        return "read";
    case history::Action::Written:
        return "written";
    case history::Action::Imported:
        return "imported";
    case history::Action::Exported:
        return "exported";
    case history::Action::Deleted:
        return "deleted";
    }
    return "unknown";
}

// Builds a snapshot's JSON without its records. A missing group becomes null, and "sent" and
// "accepted" are added only for written snapshots.
nlohmann::json SnapshotJson(const history::Snapshot& s) {
    nlohmann::json json = {{"id", s.id},
                           {"taken_at", s.takenAt},
                           {"time", history::LocalTimeText(s.takenAt)},
                           {"action", ActionName(s.action)},
                           {"action_text", history::ActionText(s.action)},
                           {"group", s.group ? nlohmann::json(*s.group) : nlohmann::json()},
                           {"label", Text(s.label)},
                           {"group_created", Text(s.groupCreated)},
                           {"port", Text(s.port)},
                           {"version", Text(s.version)},
                           {"record_count", s.recordCount},
                           {"file", s.filePath},
                           {"uuid", s.uuid},
                           {"last_seen", s.lastSeenAt},
                           {"operator", s.operatorName},
                           {"computer", s.computer}};
    if (s.action == history::Action::Written) {
        json["sent"] = s.sent;
        json["accepted"] = s.accepted;
    }
    return json;
}

// One text line per snapshot: id, local time, action, group ("-" when there is none), label and
// record count. The port, operator@computer, the write counts and the file follow only when
// present.
std::string SnapshotLine(const history::Snapshot& s) {
    std::string line = std::to_string(s.id) + "  " + history::LocalTimeText(s.takenAt) + "  " +
                       history::ActionText(s.action) + "  第 " +
                       (s.group ? std::to_string(*s.group) : std::string("-")) + " 组  " +
                       Text(s.label) + "  " + std::to_string(s.recordCount) + " 条";
    if (!s.port.empty())
        line += "  " + Text(s.port);
    // Either name alone still prints the "@", for example "@" followed by the computer when no
    // operator is set.
    if (!s.operatorName.empty() || !s.computer.empty())
        line += "  " + s.operatorName + "@" + s.computer;
    if (s.action == history::Action::Written)
        line +=
            "  发送 " + std::to_string(s.sent) + " 条，接受 " + std::to_string(s.accepted) + " 条";
    if (!s.filePath.empty())
        line += "  " + s.filePath;
    return line;
}

nlohmann::json RecordJson(const records::LockRecord& r) {
    return {{"row", Text(r.rowNumber)},
            {"group", Text(r.group)},
            {"barcode", Text(r.barcode)},
            {"model", Text(r.model)},
            {"lock_state", Text(r.lockState)},
            {"auth_code", Text(r.authCode)},
            {"collection_time", Text(r.collectionTime)},
            {"collection_method", Text(r.collectionMethod)}};
}

// A local date, or a local date and time, as seconds since 1970.
std::optional<std::int64_t> ParseSince(const std::string& text) {
    // Zero-initialised, so a date without a time leaves hour, minute and second at 0, which is
    // local midnight.
    std::tm t{};
    char rest = 0;
    // sscanf returns the number of fields converted: 3 for "YYYY-MM-DD" and 6 for "YYYY-MM-DD
    // HH:MM:SS". A character after the seconds fills `rest`, so the count becomes 7 and the text
    // is refused.
    const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.tm_year, &t.tm_mon,
                                   &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, &rest);
    if (fields != 3 && fields != 6)
        return std::nullopt;
    // Checks ranges only. Day 31 passes in any month and is left to mktime; seconds up to 60 allow
    // a leap second.
    if (t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 ||
        t.tm_min > 59 || t.tm_sec > 60)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0, so the text's values are shifted to
    // match.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // -1 lets mktime work out whether daylight saving applies at that local time.
    t.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&t);
    // mktime returns -1 for a time it cannot represent.
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

// Bytes, with an optional K, M or G (binary multiples).
std::optional<std::int64_t> ParseSize(const std::string& text) {
    // Counts the leading digits. No digits, or more than 12, refuses the size, so stoll only ever
    // sees at most 12 digits.
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    if (digits == 0 || digits > 12)
        return std::nullopt;
    std::int64_t value = std::stoll(text.substr(0, digits));
    const std::string suffix = text.substr(digits);
    // The suffix must be the whole rest of the text. "4K" is 4 << 10 = 4096 bytes and "2M" is 2 <<
    // 20 = 2097152; any other trailing text, even a space, refuses the size.
    if (suffix == "K" || suffix == "k")
        value <<= 10;
    else if (suffix == "M" || suffix == "m")
        value <<= 20;
    else if (suffix == "G" || suffix == "g")
        value <<= 30;
    else if (!suffix.empty())
        return std::nullopt;
    return value;
}

// Declared here so that List, defined first, can call it.
std::optional<history::ListFilter> FilterOf(Reporter& report, const HistoryOptions& options,
                                            int& status);

int List(Reporter& report, history::Archive& archive, const HistoryOptions& options) {
    int status = kExitOk;
    // On a malformed option FilterOf has already finished the report and left its exit status in
    // `status`.
    const std::optional<history::ListFilter> filter = FilterOf(report, options, status);
    if (!filter)
        return status;
    const std::vector<history::Snapshot> found = archive.List(*filter);
    nlohmann::json list = nlohmann::json::array();
    for (const history::Snapshot& s : found) {
        list.push_back(SnapshotJson(s));
        report.Say(SnapshotLine(s));
    }
    // An empty result is still a success. The text output says so, and the JSON holds an empty
    // array.
    if (found.empty())
        report.Say("没有符合条件的快照");
    report.Data()["snapshots"] = std::move(list);
    return report.Finish(kExitOk);
}

// One snapshot with its records, exported when asked.
int ShowSnapshot(Reporter& report, const std::optional<history::Snapshot>& s,
                 const HistoryOptions& options) {
    // The message dereferences options.show, so callers must pass a snapshot only when --show was
    // given.
    if (!s)
        return report.Finish(kExitInvalidInput,
                             "历史记录中没有编号为 " + *options.show + " 的快照");
    nlohmann::json snapshot = SnapshotJson(*s);
    nlohmann::json list = nlohmann::json::array();
    report.Say(SnapshotLine(*s));
    for (const records::LockRecord& r : s->records) {
        list.push_back(RecordJson(r));
        report.Say(Text(r.rowNumber) + "  " + Text(r.barcode) + "  " + Text(r.lockState) + "  " +
                   (r.authCode.empty() ? std::string("-") : Text(r.authCode)) + "  " +
                   (r.collectionTime.empty() ? std::string("-") : Text(r.collectionTime)) + "  " +
                   Text(r.collectionMethod));
    }
    snapshot["records"] = std::move(list);
    report.Data()["snapshot"] = std::move(snapshot);
    // Without --export the snapshot and its records are only shown.
    if (!options.exportPath)
        return report.Finish(kExitOk);
    const std::string& path = *options.exportPath;
    // "written" starts at 0 and is raised only after the file is written, so a refused or failed
    // export reports nothing written.
    report.Data()["export"] = {{"file", path}, {"written", 0}};
    // What was kept may not pass today's rule; the file would pass it on.
    int invalid = 0;
    // A record counts once however many of its fields fail CheckRecord.
    for (const records::LockRecord& r : s->records)
        invalid += records::CheckRecord(r).empty() ? 0 : 1;
    report.Data()["invalid"] = invalid;
    if (invalid > 0 && !options.allowInvalid)
        return report.Finish(kExitInvalidInput, "快照中有 " + std::to_string(invalid) +
                                                    " 条记录不符合规则，未导出（--allow-invalid "
                                                    "仍导出）");
    std::string reason;
    // On failure `reason` holds WriteFileSafely's explanation, quoted in the message.
    if (!WriteFileSafely(path, records::ExportText(s->records), reason))
        return report.Finish(kExitInvalidInput,
                             "打开文件失败，无法导出电子锁信息！（" + reason + "）");
    // Logged only after a successful write, as an export line in the operation log.
    LogExport(path);
    report.Data()["export"]["written"] = s->records.size();
    report.Say("已导出 " + std::to_string(s->records.size()) + " 条记录到文件：" + path);
    return report.Finish(kExitOk);
}

int Show(Reporter& report, history::Archive& archive, const HistoryOptions& options) {
    const std::string& text = *options.show;
    // Only 1 to 18 decimal digits pass, which keeps stoll within int64. A sign, a space or a 19th
    // digit gives a usage status.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != text.npos)
        return report.Finish(kExitUsage, "--show 须为快照的编号：" + text);
    return ShowSnapshot(report, archive.Load(std::stoll(text)), options);
}

// The filter of --group, --barcode and --since; nullopt (finished) when one
// of them is malformed.
std::optional<history::ListFilter> FilterOf(Reporter& report, const HistoryOptions& options,
                                            int& status) {
    history::ListFilter filter;
    filter.group = options.group;
    if (options.since) {
        filter.since = ParseSince(*options.since);
        if (!filter.since) {
            status =
                report.Finish(kExitUsage, "--since 须为 YYYY-MM-DD 或 \"YYYY-MM-DD HH:MM:SS\"：" +
                                              *options.since);
            return std::nullopt;
        }
    }
    // The search text is converted into filter.text as code page 936 bytes. A character with no
    // such form refuses the listing with a usage status.
    if (options.barcode && !text::Utf8ToCp936(*options.barcode, filter.text)) {
        status = report.Finish(kExitUsage, "查找的文本含有代码页 936 无法表示的字符");
        return std::nullopt;
    }
    return filter;
}

// The team archive: the same listing and showing, whoever uploaded them.
int Team(Reporter& report, const HistoryOptions& options) {
    // Team mode takes only the configured connection string; --archive plays no part.
    const std::string conninfo = team::ConfiguredConnInfo();
    if (conninfo.empty())
        return report.Finish(kExitInvalidInput,
                             "没有设置团队档案的连接（quillon-cli team configure）");
    // Parsing the settings and every team call may throw. A settings error maps to invalid input
    // and a team error to the device status.
    try {
        const team::TeamSettings settings = team::ParseSettings(conninfo);
        // A weak TLS setting is only noted, and the connection still goes ahead.
        if (settings.weakTls)
            report.Note(team::WeakTlsText(settings));
        const team::Connection conn = team::Connect(settings);
        // Here --show takes any text, since it names a UUID rather than the numeric id that Show
        // checks.
        if (options.show) {
            std::optional<history::Snapshot> s;
            // When no snapshot is found, `s` stays empty and ShowSnapshot reports it as missing.
            if (auto found = team::LoadTeamSnapshot(conn.get(), *options.show)) {
                s = std::move(found->snapshot);
                report.Data()["uploaded_by"] = found->uploadedBy;
            }
            return ShowSnapshot(report, s, options);
        }
        int status = kExitOk;
        // The options are parsed by the local FilterOf and then copied field by field into the
        // team filter.
        const std::optional<history::ListFilter> local = FilterOf(report, options, status);
        if (!local)
            return status;
        team::TeamFilter filter;
        filter.text = local->text;
        filter.group = local->group;
        filter.since = local->since;
        nlohmann::json list = nlohmann::json::array();
        const std::vector<team::TeamSnapshot> found = team::SearchTeam(conn.get(), filter);
        for (const team::TeamSnapshot& t : found) {
            nlohmann::json json = SnapshotJson(t.snapshot);
            json["uploaded_by"] = t.uploadedBy;
            list.push_back(std::move(json));
            // Text lines start with the UUID, the key that --show takes in team mode.
            report.Say(t.snapshot.uuid + "  " + SnapshotLine(t.snapshot));
        }
        if (found.empty())
            report.Say("没有符合条件的快照");
        report.Data()["snapshots"] = std::move(list);
        return report.Finish(kExitOk);
    } catch (const team::SettingsError& e) {
        return report.Finish(kExitInvalidInput, std::string("连接字符串有误：") + e.what());
    } catch (const team::TeamError& e) {
        return report.Finish(kExitDevice, std::string("无法连接服务器：") + e.what());
    }
}

// Starts from the archive's current limits, so a limit not given on the command line keeps its
// stored value.
int Retention(Reporter& report, history::Archive& archive, const HistoryOptions& options) {
    history::RetentionLimits limits = archive.Limits();
    if (options.pruneDays)
        limits.days = *options.pruneDays;
    if (options.maxSize) {
        const std::optional<std::int64_t> bytes = ParseSize(*options.maxSize);
        if (!bytes)
            return report.Finish(kExitUsage,
                                 "--max-size 须为字节数，可带 K、M、G 后缀：" + *options.maxSize);
        limits.maxBytes = *bytes;
    }
    // The new limits are stored before pruning, and the prune then applies them against the
    // current time.
    archive.SetLimits(limits);
    const history::PruneResult pruned = archive.Prune(std::time(nullptr));
    report.Data()["prune_days"] = limits.days;
    report.Data()["max_size"] = limits.maxBytes;
    report.Data()["pruned"] = pruned.snapshots;
    // Read after the prune, so this is the size that remains.
    report.Data()["used_bytes"] = archive.UsedBytes();
    report.Say("保留 " + std::to_string(limits.days) + " 天，最大 " +
               std::to_string(limits.maxBytes) + " 字节；已删除 " +
               std::to_string(pruned.snapshots) + " 个快照");
    return report.Finish(kExitOk);
}

} // namespace

int RunHistory(const GlobalOptions& options, const HistoryOptions& history) {
    Reporter report("history", options.json);
    // --team leaves the local archive untouched, so the retention options are not applied in that
    // mode.
    if (history.team)
        return Team(report, history);
    const std::string path = ArchivePathOf(options);
    report.Data()["archive"] = path;
    // An empty archive path is refused before any archive is opened.
    if (path.empty())
        return report.Finish(kExitInvalidInput, "没有用户数据目录，找不到历史记录档案");
    try {
        // Listing and showing work on an archive that can only be read.
        history::Archive archive(path, history::OpenMode::Browse);
        report.Data()["read_only"] = archive.ReadOnly();
        if (archive.ReadOnly())
            report.Say("（历史记录档案只能读取，不能写入）");
        // Retention takes precedence: with either limit given, nothing is shown or listed.
        if (history.pruneDays || history.maxSize)
            return Retention(report, archive, history);
        if (history.show)
            return Show(report, archive, history);
        return List(report, archive, history);
    } catch (const std::exception& e) {
        return report.Finish(kExitInvalidInput,
                             "无法使用历史记录档案：" + path + "（" + e.what() + "）");
    }
}

} // namespace cli
