/*
 * Wraps history::Keeper for the command-line tool. The constructor opens the archive unless
 * history is off, and every call that reaches the keeper ends in Update. Update takes the keeper's
 * news, notes a failure through the reporter, and rewrites the report's "history" object with the
 * count kept, the archive path and any failure. With history off, Keep and BeginWrite return empty
 * results without calling the keeper.
 */
#include "tools/quillon-cli/cli_history.h"

#include "history/archive_path.h"

namespace cli {

std::string ArchivePathOf(const GlobalOptions& options) {
    return options.archive ? *options.archive : history::DefaultArchivePath();
}

CliHistory::CliHistory(const GlobalOptions& options, Reporter& report)
    : m_off(options.noHistory), m_report(report) {
    if (!m_off)
        m_keeper.Open(ArchivePathOf(options));
    Update();
}

void CliHistory::SetPort(const std::string& port) {
    m_keeper.SetUnlocker(port, std::string());
}

history::KeepOutcome CliHistory::Keep(history::Snapshot snapshot, history::Durability durability) {
    if (m_off)
        return {};
    const history::KeepOutcome outcome = m_keeper.Keep(snapshot, durability);
    m_kept += outcome.Kept() ? 1 : 0;
    Update();
    return outcome;
}

std::optional<std::int64_t> CliHistory::BeginWrite(const history::WriteNote& note) {
    if (m_off)
        return std::nullopt;
    const std::optional<std::int64_t> id = m_keeper.BeginWrite(note);
    Update();
    return id;
}

void CliHistory::EndWrite(std::optional<std::int64_t> journalId) {
    m_keeper.EndWrite(journalId);
    Update();
}

void CliHistory::Update() {
    const history::KeeperNews news = m_keeper.TakeNews();
    if (news.kind == history::KeeperNews::Kind::Failed)
        m_report.Note("无法使用历史记录档案：" + m_keeper.Path() + "：" + news.failure +
                      "（操作照常进行，但不记入历史记录）");
    nlohmann::json& h = m_report.Data()["history"];
    // Assigning replaces the whole object, so fields written by an earlier Update never linger
    // after a later one.
    h = {{"kept", m_kept}};
    if (m_off) {
        h["off"] = true;
        return;
    }
    h["archive"] = m_keeper.Path();
    h["failure"] =
        m_keeper.Failure().empty() ? nlohmann::json(nullptr) : nlohmann::json(m_keeper.Failure());
}

} // namespace cli
