// check and write: an import-format file validated offline, and written into
// a group of the unlocker one record at a time.
#include "tools/quillon-cli/cli_history.h"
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
#include <ctime>

namespace cli {

namespace {

// Cleared by each InterruptGuard, set to 1 by OnInterrupt, and read by the write's afterLine
// callback after every line; volatile sig_atomic_t is the type a signal handler may store to.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}

// SIGINT and SIGTERM while the records go out: the line on the wire is
// finished, then the write stops. The old handlers come back afterwards.
class InterruptGuard {
public:
    // Clears any earlier interrupt, then installs OnInterrupt for both signals and saves the
    // handlers it replaces. SA_RESTART lets a serial read or write that the signal cuts resume
    // rather than fail with EINTR, so the line under way can still finish.
    InterruptGuard() {
        g_interrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    // Puts the saved handlers back, so a signal that arrives after the write takes its old action
    // again.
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
    // On a file that cannot be read, the report is finished here with kExitInvalidInput and the
    // reason, and the caller just returns that status.
    if (!ReadImportFile(file, bytes, reason)) {
        status = report.Finish(kExitInvalidInput, reason);
        return false;
    }
    if (group)
        LogImport(file); // the program logs its import once the file is open
    // `group` is handed on to the check; RunCheck passes std::nullopt, RunWrite the target group.
    check = CheckImportText(bytes, group);
    nlohmann::json problems = nlohmann::json::array();
    // Each problem goes into the data list and is also said as a line of text, so it appears
    // whichever report form is chosen.
    for (const LineProblem& problem : check.problems) {
        problems.push_back({{"line", problem.line}, {"reason", problem.reason}});
        report.Say(LineText(problem.line) + "：" + problem.reason);
    }
    // Counts the rows that the check produced, even when there are problems; deciding validity is
    // left to the caller.
    report.Data()["record_count"] = check.rows.size();
    report.Data()["problems"] = std::move(problems);
    return true;
}

std::string InvalidSummary(const ImportCheck& check) {
    return "文件中有 " + std::to_string(check.problems.size()) + " 行无效";
}

} // namespace

// Offline only: no UnlockerSession is made, and the exit is kExitOk only when the check found no
// problems.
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

int RunWrite(const GlobalOptions& options, int group, const std::string& file, bool verify) {
    Reporter report("write", options.json);
    report.Data()["group"] = group;
    // Set to 0 up front, so that every early Finish still reports an accepted count.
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

    // Opened only after the file has passed, so a bad or empty file never reaches the unlocker.
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    // The history gets the port before any write note is begun.
    CliHistory history(options, report);
    history.SetPort(connection->port);
    LogWrite();

    // The program's write rule, one line at a time with progress; an
    // interrupt finishes the line on the wire, then stops.
    std::vector<records::LockRecord> records;
    // Only the records go out on the wire, while check.rows keeps the file's line numbers under
    // the same indices. That lets a write index map back to a file line for refusals and for the
    // stop position.
    for (const records::ImportRow& row : check.rows)
        records.push_back(row.record);
    const std::size_t total = records.size();
    nlohmann::json refused = nlohmann::json::array();
    transfer::WriteOutcome outcome;
    {
        // Lives only for this block, so the old signal handlers are back before the outcome is
        // reported.
        InterruptGuard interrupts;
        Progress progress("写入", total, !options.quiet);
        transfer::WriteOptions write;
        write.verify = verify;
        // Runs after each line with its index and the device's result. A positive result is listed
        // as a refusal by file line, and the return value turns false once an interrupt was
        // caught.
        write.afterLine = [&](std::size_t index, int result) {
            if (result > 0) {
                refused.push_back(check.rows[index].lineNumber);
                report.Say(LineText(check.rows[index].lineNumber) + "：解锁器拒绝了该记录");
            }
            progress.Update(index + 1);
            return g_interrupted == 0;
        };
        transfer::LinkedUnlocker unlocker;
        // Noted before the first line: a write cut off is told by the
        // program at its next start.
        history::WriteNote note;
        note.group = group;
        note.port = connection->port;
        note.recordCount = static_cast<int>(total);
        note.startedAt = static_cast<std::int64_t>(std::time(nullptr));
        // BeginWrite runs before WriteGroup, and EndWrite gets back whatever optional id it
        // returned, even an empty one.
        const std::optional<std::int64_t> journal = history.BeginWrite(note);
        outcome = transfer::WriteGroup(unlocker, group, records, write);
        history.EndWrite(journal);
    }
    // A snapshot is kept unless the flush failed, so an interrupted or partial write is still
    // recorded with its sent and accepted counts.
    if (!outcome.flushFailed) {
        history::Snapshot sent;
        sent.action = history::Action::Written;
        sent.group = group;
        sent.filePath = file;
        sent.sent = outcome.sent;
        sent.accepted = outcome.accepted;
        sent.records = records;
        history.Keep(std::move(sent));
    }
    if (outcome.flushFailed)
        return report.Finish(kExitDevice, transfer::FlushFailedText(group));

    // The number of records sent; it also serves as the index of the first record not sent.
    const std::size_t sent = static_cast<std::size_t>(outcome.sent);
    std::string stopReason;
    if (outcome.stoppedByCaller)
        stopReason = "interrupted";
    else if (outcome.stoppedNoPort)
        stopReason = "no_port";
    else if (outcome.stoppedSilent)
        stopReason = "no_reply";
    // The sent < total test keeps the index in range. With 3 of 5 sent, rows[3] gives the file
    // line where the write stopped.
    if (!stopReason.empty() && sent < total)
        report.Data()["stopped_at_line"] = check.rows[sent].lineNumber;
    report.Data()["accepted"] = outcome.accepted;
    report.Data()["refused"] = std::move(refused);
    report.Data()["not_sent"] = total - sent;
    // Stays null when no stop flag was set, which is also the case for a write that finished.
    report.Data()["stop_reason"] =
        stopReason.empty() ? nlohmann::json(nullptr) : nlohmann::json(stopReason);
    const auto texts = [](const std::vector<std::string>& barcodes) {
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& barcode : barcodes)
            list.push_back(Text(barcode));
        return list;
    };
    // Null when no verify ran, {"read": false} when the read-back failed, and otherwise the counts
    // and barcodes of the differences.
    report.Data()["read_back"] =
        !outcome.verifyRan ? nlohmann::json(nullptr)
        : outcome.verifyReadFailed
            ? nlohmann::json{{"read", false}}
            : nlohmann::json{{"read", true},
                             {"missing", outcome.missing},
                             {"extra", outcome.extra},
                             {"changed", outcome.changed},
                             {"missing_barcodes", texts(outcome.missingBarcodes)},
                             {"extra_barcodes", texts(outcome.extraBarcodes)},
                             {"changed_barcodes", texts(outcome.changedBarcodes)},
                             {"unreadable_lines", outcome.unreadableLines}};

    // Accepted over total, e.g. 4/5 when one record was refused.
    const std::string counts = "解锁器接受了 " + std::to_string(outcome.accepted) + "/" +
                               std::to_string(total) + " 条记录";
    // Success is judged by WriteOutcome itself; counts alone do not decide it.
    if (outcome.Succeeded()) {
        report.Say(transfer::kWriteSucceededText + counts);
        return report.Finish(kExitOk);
    }
    // The stop reason chosen above picks the clause. A write with no stop reason but a problem
    // gets none, and the detail comes from WriteProblemText.
    std::string why = "写入未完成：";
    if (stopReason == "interrupted")
        why += "已中断，";
    else if (stopReason == "no_port")
        why += "解锁器未连接（请检查USB线），";
    else if (!stopReason.empty())
        why += "解锁器没有应答（请检查USB线），";
    std::string problem = transfer::WriteProblemText(outcome, group);
    // Newlines become spaces, so the whole message fits on the single line inside the brackets.
    for (char& c : problem)
        if (c == '\n')
            c = ' ';
    return report.Finish(kExitPartialWrite, why + counts + "（" + problem + "）");
}

} // namespace cli
