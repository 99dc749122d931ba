// The program's record history: one keeper (history/keeper.h) for the run,
// opened and pruned at start, given every snapshot the record view takes.
// The archive never stops an operation: when it cannot be used the operator
// is told once (and the log says why), it is tried again at the next
// operation, and the operator is told once more when it works again.
#pragma once

#include "history/keeper.h"
#include "history/snapshot.h"

#include <optional>
#include <string>

class wxWindow;

namespace history_keeper {

// Opens the archive at `path` (the default path when empty) and prunes it;
// a failure is told at the first use.
void Open(const std::string& path = std::string());
// No archive (the tests' default).
void Close();

// The unlocker the snapshots come from (port, software version; code page
// 936), set at every connect.
void SetUnlocker(const std::string& port, const std::string& version);

// Stores the snapshot; what became of it (the failure told once).
history::KeepOutcome Keep(wxWindow* parent, history::Snapshot snapshot,
                          history::Durability durability = history::Durability::Normal);

// The archive, or null when there is none (the failure told once).
history::Archive* Get(wxWindow* parent);
// Tells the failure of an operation on Get()'s archive (once); it is tried
// again at the next use.
void Fail(wxWindow* parent, const std::string& why);
// Why no snapshot can be kept now: "" while the archive works; a reason when
// it failed or none is wanted.
std::string WhyNothingIsKept();

// The write journal around a write to the unlocker.
std::optional<std::int64_t> BeginWrite(wxWindow* parent, const history::WriteNote& note);
void EndWrite(wxWindow* parent, std::optional<std::int64_t> journalId);

// At start, before any write of this run: tells each write that a crash
// cut off (which group, when, and the copy from before it in the history),
// then forgets it.
void TellUnfinishedWrites(wxWindow* parent);

// The run's keeper itself (the upload worker, the start-up notice).
history::Keeper& TheKeeper();

} // namespace history_keeper
