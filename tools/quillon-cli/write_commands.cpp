// check and write: an import-format file validated offline, and written into
// a group of the unlocker one record at a time.
#include "linklib/vaultix.h"
#include "records/write_text.h"
#include "tools/quillon-cli/cli_log.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/import_file.h"
#include "tools/quillon-cli/progress.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/unlocker.h"
#include "transfer/linked_unlocker.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"

#include <csignal>

namespace cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}

// SIGINT and SIGTERM while the records go out: the line on the wire is
// finished, then the write stops. The old handlers come back afterwards.
class InterruptGuard {
public:
    InterruptGuard() {
        g_interrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

std::string LineText(std::size_t line) {
    return "第 " + std::to_string(line) + " 行";
}

// Reads and checks the file; lists its problems. False: the command ends with
// the returned status already reported.
bool LoadChecked(Reporter& report, const std::string& file, std::optional<int> group,
                 ImportCheck& check, int& status) {
    report.Data()["file"] = file;
    std::string bytes;
    std::string reason;
    if (!ReadImportFile(file, bytes, reason)) {
        status = report.Finish(kExitInvalidInput, reason);
        return false;
    }
    if (group)
        LogImport(file); // the program logs its import once the file is open
    check = CheckImportText(bytes, group);
    nlohmann::json problems = nlohmann::json::array();
    for (const LineProblem& problem : check.problems) {
        problems.push_back({{"line", problem.line}, {"reason", problem.reason}});
        report.Say(LineText(problem.line) + "：" + problem.reason);
    }
    report.Data()["record_count"] = check.rows.size();
    report.Data()["problems"] = std::move(problems);
    return true;
}

std::string InvalidSummary(const ImportCheck& check) {
    return "文件中有 " + std::to_string(check.problems.size()) + " 行无效";
}

} // namespace

int RunCheck(const GlobalOptions& options, const std::string& file) {
    Reporter report("check", options.json);
    ImportCheck check;
    int status = kExitOk;
    if (!LoadChecked(report, file, std::nullopt, check, status))
        return status;
    if (!check.Valid())
        return report.Finish(kExitInvalidInput, InvalidSummary(check));
    report.Say("文件有效：" + std::to_string(check.rows.size()) + " 条记录");
    return report.Finish(kExitOk);
}

int RunWrite(const GlobalOptions& options, int group, const std::string& file) {
    Reporter report("write", options.json);
    report.Data()["group"] = group;
    report.Data()["accepted"] = 0;
    ImportCheck check;
    int status = kExitOk;
    if (!LoadChecked(report, file, group, check, status))
        return status;
    if (!check.Valid())
        return report.Finish(kExitInvalidInput, InvalidSummary(check) + "，未向解锁器写入任何记录");
    // The program writes an empty list too, which only empties the group; from
    // a file that is far more likely the wrong file (delete-group empties a
    // group on purpose).
    if (check.rows.empty())
        return report.Finish(kExitInvalidInput, "文件中没有记录，未向解锁器写入任何记录");

    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, transfer::kConnectFailedText);
    report.Data()["port"] = connection->port;
    LogWrite();
    // The records go out one line at a time (progress, interruption, refused
    // lines); the flush before them is the program's rule.
    transfer::LinkedUnlocker unlocker;
    if (!transfer::FlushGroupForWrite(unlocker, group))
        return report.Finish(kExitDevice, transfer::FlushFailedText(group));

    const std::size_t total = check.rows.size();
    std::size_t accepted = 0;
    std::size_t sent = 0;
    nlohmann::json refused = nlohmann::json::array();
    std::string stopReason;
    {
        InterruptGuard interrupts;
        Progress progress("写入", total, !options.quiet);
        for (const records::ImportRow& row : check.rows) {
            if (g_interrupted) {
                stopReason = "interrupted";
                report.Data()["stopped_at_line"] = row.lineNumber;
                break;
            }
            const int result = vaultix_write_one_lock(records::WriteLine(row.record).c_str());
            if (result < 0) {
                stopReason = result == VAULTIX_NO_PORT ? "no_port" : "no_reply";
                report.Data()["stopped_at_line"] = row.lineNumber;
                break;
            }
            ++sent;
            if (result == 0) {
                ++accepted;
            } else {
                refused.push_back(row.lineNumber);
                report.Say(LineText(row.lineNumber) + "：解锁器拒绝了该记录");
            }
            progress.Update(sent);
        }
    }
    report.Data()["accepted"] = accepted;
    report.Data()["refused"] = std::move(refused);
    report.Data()["not_sent"] = total - sent;
    report.Data()["stop_reason"] =
        stopReason.empty() ? nlohmann::json(nullptr) : nlohmann::json(stopReason);

    const std::string counts =
        "解锁器接受了 " + std::to_string(accepted) + "/" + std::to_string(total) + " 条记录";
    if (accepted == total) {
        report.Say(transfer::kWriteSucceededText + counts);
        return report.Finish(kExitOk);
    }
    std::string why = "写入未完成：";
    if (stopReason == "interrupted")
        why += "已中断，";
    else if (!stopReason.empty())
        why += "解锁器没有应答（请检查USB线），";
    return report.Finish(kExitPartialWrite, why + counts);
}

} // namespace cli
