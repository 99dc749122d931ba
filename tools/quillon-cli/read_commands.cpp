// groups and records: what the unlocker holds, and the export of a group.
#include "records/record_file.h"
#include "tools/quillon-cli/cli_history.h"
#include "records/reply_text.h"
#include "records/validation.h"
#include "tools/quillon-cli/cli_log.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/progress.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/safe_file.h"
#include "tools/quillon-cli/unlocker.h"
#include "transfer/linked_unlocker.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"

#include <vector>

namespace cli {

namespace {

// Builds one record for --json. Every text field is decoded from code page 936 by Text(), "row"
// holds the row number as an integer, and "valid" is true exactly when CheckRecord found no error.
nlohmann::json RecordJson(const records::LockRecord& record,
                          const std::vector<records::FieldError>& errors) {
    return {{"row", std::stoi(record.rowNumber)},
            {"group", Text(record.group)},
            {"barcode", Text(record.barcode)},
            {"model", Text(record.model)},
            {"lock_state", Text(record.lockState)},
            {"lock_state_code", std::string(records::LockStateCode(record.lockState))},
            {"auth_code", Text(record.authCode)},
            {"collection_time", Text(record.collectionTime)},
            {"collection_method", Text(record.collectionMethod)},
            {"valid", errors.empty()},
            {"problems", Text(records::FieldErrorsText(errors))}};
}

// Builds one text row with its columns in the order of the header printed in RunRecords, two
// spaces apart. An empty authorisation code or collection time shows as "-", and any problems
// follow the row after a marker.
std::string RecordLine(const records::LockRecord& record,
                       const std::vector<records::FieldError>& errors) {
    std::string line =
        record.rowNumber + "  " + Text(record.barcode) + "  " + Text(record.lockState) + "  " +
        (record.authCode.empty() ? std::string("-") : Text(record.authCode)) + "  " +
        (record.collectionTime.empty() ? std::string("-") : Text(record.collectionTime)) + "  " +
        Text(record.collectionMethod);
    if (!errors.empty())
        line += "  ！" + Text(records::FieldErrorsText(errors));
    return line;
}

// The program's export: refused while any record is invalid.
int Export(Reporter& report, const std::vector<records::LockRecord>& rows, int invalidCount,
           const std::string& path) {
    // The "export" entry starts with written 0, so a refused or failed export still reports the
    // file and the fact that nothing was written.
    nlohmann::json& exported = report.Data()["export"];
    exported = {{"file", path}, {"written", 0}};
    // All or nothing: one invalid record refuses the whole export, and the file is not touched.
    if (invalidCount > 0)
        return report.Finish(kExitInvalidInput,
                             Text(records::InvalidCountText(invalidCount)) + "未导出任何记录");
    std::string reason;
    // On failure the target is left unchanged, so an earlier export at that path survives.
    if (!WriteFileSafely(path, records::ExportText(rows), reason))
        return report.Finish(kExitInvalidInput, "打开文件失败，无法导出电子锁信息！" +
                                                    std::string("（") + reason + "）");
    // Logged only once the file is complete.
    LogExport(path);
    exported["written"] = rows.size();
    report.Say("已导出 " + std::to_string(rows.size()) + " 条记录到文件：" + path);
    return report.Finish(kExitOk);
}

} // namespace

// Connects, reads the group list through the linked unlocker and lists each group. A failed read
// exits with kExitDevice, and memory shortage gets its own message.
int RunGroups(const GlobalOptions& options) {
    Reporter report("groups", options.json);
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    ShowActivity("正在读取分组…", !options.quiet);
    transfer::LinkedUnlocker unlocker;
    const transfer::GroupListRead read = transfer::ReadGroupList(unlocker);
    if (!read.status.Ok())
        return report.Finish(kExitDevice, read.status.outOfMemory ? transfer::kOutOfMemoryText
                                                                  : transfer::kReadFailedText);

    nlohmann::json groups = nlohmann::json::array();
    const std::vector<records::GroupEntry>& entries = read.groups;
    for (const records::GroupEntry& group : entries) {
        groups.push_back({{"number", group.number},
                          {"label", Text(group.label)},
                          {"created", Text(group.creationTime)}});
        report.Say(Text(records::GroupComboText(group)));
    }
    // An empty list is still a success, with "groups" an empty array.
    if (entries.empty())
        report.Say("解锁器中没有分组");
    report.Data()["groups"] = std::move(groups);
    return report.Finish(kExitOk);
}

// Connects, reads one group, keeps it in the history, then checks and lists each record. --export
// writes the group only when no line is missing and no record is invalid.
int RunRecords(const GlobalOptions& options, int group,
               const std::optional<std::string>& exportPath, bool allowPartial) {
    Reporter report("records", options.json);
    report.Data()["group"] = group;
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    CliHistory history(options, report);
    history.SetPort(connection->port);
    ShowActivity("正在读取第 " + std::to_string(group) + " 组…", !options.quiet);
    transfer::LinkedUnlocker unlocker;
    const transfer::GroupRecordsRead read = transfer::ReadGroupRecords(unlocker, group);
    if (!read.status.Ok())
        return report.Finish(kExitDevice, read.status.outOfMemory ? transfer::kOutOfMemoryText
                                                                  : transfer::kReadFailedText);
    // The snapshot is kept right after a successful read and before any check. A group with
    // invalid records or unreadable lines is therefore kept too, and a later refused export does
    // not undo that.
    history::Snapshot kept;
    kept.action = history::Action::Read;
    kept.group = group;
    kept.records = read.rows;
    history.Keep(std::move(kept));

    const std::vector<records::LockRecord>& rows = read.rows;
    nlohmann::json list = nlohmann::json::array();
    int invalid = 0;
    report.Say("第 " + std::to_string(group) + " 组，" + std::to_string(rows.size()) + " 条记录");
    if (!rows.empty())
        report.Say("序号  外机条码号  锁状态  授权码  采集时间  采集方法");
    for (const records::LockRecord& record : rows) {
        // Each record is checked on its own; `invalid` counts records with at least one error, not
        // the errors themselves.
        const std::vector<records::FieldError> errors = records::CheckRecord(record);
        invalid += errors.empty() ? 0 : 1;
        // In --json mode the records go into the list; in text mode they are printed and the list
        // stays empty.
        if (report.Json())
            list.push_back(RecordJson(record, errors));
        else
            report.Say(RecordLine(record, errors));
    }
    report.Data()["records"] = std::move(list);
    report.Data()["invalid"] = invalid;
    // Lines that are no record are not listed; the group holds more than shown.
    report.Data()["unreadable_lines"] = read.unreadableLines;
    if (read.unreadableLines > 0)
        report.Say("另有 " + std::to_string(read.unreadableLines) + " 行无法识别，未列出");
    // A file that lacks some of the group's lines would pass for the group.
    if (exportPath && read.unreadableLines > 0 && !allowPartial) {
        report.Data()["export"] = {{"file", *exportPath}, {"written", 0}};
        return report.Finish(kExitPartialRead, "第 " + std::to_string(group) + " 组中有 " +
                                                   std::to_string(read.unreadableLines) +
                                                   " 行无法识别，分组未完整读取，未导出任何记录"
                                                   "（--allow-partial 仍导出其余记录）");
    }
    // Invalid records still block the export even with --allow-partial, which concerns only
    // unreadable lines.
    if (exportPath)
        return Export(report, rows, invalid, *exportPath);
    return report.Finish(kExitOk);
}

} // namespace cli
