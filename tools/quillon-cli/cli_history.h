// The record history as quillon-cli keeps it: the program's keeper
// (history/keeper.h) over the same archive, so that a read, a write or a
// deletion from a script leaves the same snapshots as the program's buttons.
// --no-history keeps nothing; --archive FILE names another archive.
#pragma once

#include "history/keeper.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"

#include <optional>
#include <string>

namespace cli {

// The archive of --archive, or the per-user default.
std::string ArchivePathOf(const GlobalOptions& options);

class CliHistory {
public:
    CliHistory(const GlobalOptions& options, Reporter& report);

    bool Off() const { return m_off; }
    // The unlocker the snapshots come from ("COM3").
    void SetPort(const std::string& port);
    // Keeps the snapshot; a failure is told once on stderr, and the JSON's
    // "history" says what was kept.
    history::KeepOutcome Keep(history::Snapshot snapshot,
                              history::Durability durability = history::Durability::Normal);
    std::optional<std::int64_t> BeginWrite(const history::WriteNote& note);
    void EndWrite(std::optional<std::int64_t> journalId);

private:
    void Update();

    bool m_off;
    Reporter& m_report;
    history::Keeper m_keeper;
    int m_kept = 0;
};

} // namespace cli
