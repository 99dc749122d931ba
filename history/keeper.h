// The keeper of one run's record history, the same for the program and for
// quillon-cli: it opens the archive, notes the time, the unlocker, the
// operator and the computer on every snapshot, and comes back after a
// failure (a busy moment, a full disk) at the next operation. It never stops
// an operation: it says what happened, and its caller tells the operator
// (once when the archive fails, once when it works again).
#pragma once

#include "history/archive.h"
#include "history/snapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace history {

struct KeepOutcome {
    bool stored = false; // kept as a new snapshot
    bool repeat = false; // identical to the group's newest: that one seen again
    std::string failure; // not kept: why (empty otherwise)
    std::int64_t id = 0; // kept: the snapshot's id (a repeat: the one seen again)

    bool Kept() const { return stored || repeat; }
};

// What the operator must hear of the archive, once each.
struct KeeperNews {
    enum class Kind { None, Failed, Recovered };
    Kind kind = Kind::None;
    std::string failure; // Failed: why
};

class Keeper {
public:
    Keeper();
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // Opens the archive at `path` (the per-user default when empty) and
    // prunes it; a failure is news, and the next operation tries again.
    void Open(const std::string& path = std::string());
    // No archive: nothing is kept, and nothing is said about it.
    void Close();
    // Whether an archive is wanted at all (opened and not closed).
    bool Wanted() const;
    const std::string& Path() const;

    // The unlocker the snapshots come from (port, version; code page 936).
    void SetUnlocker(const std::string& port, const std::string& version);
    const std::string& Port() const;
    // Called after each snapshot stored (the team archive's upload worker
    // looks at the outbox then).
    void OnStored(std::function<void()> callback);

    // Stores the snapshot with the current time, the unlocker, the operator
    // and the computer. OnDisk: on disk before it returns (the copy kept
    // before a deletion is sent).
    KeepOutcome Keep(Snapshot& snapshot, Durability durability = Durability::Normal);

    // The archive, opened again when it failed before; null while it cannot
    // be used (Failure says why) or when none is wanted.
    Archive* Get();
    // Why the archive cannot be used ("" while it can).
    const std::string& Failure() const;
    // Why no snapshot can be kept now: "" while the archive works; a reason
    // when it failed or none is wanted.
    std::string WhyNothingIsKept();
    // Records a failure of an operation on Get()'s archive: it is closed and
    // opened again at the next use.
    void Fail(const std::string& why);

    // A write to the unlocker about to start, noted before its first line;
    // nullopt when the archive cannot note it.
    std::optional<std::int64_t> BeginWrite(const WriteNote& note);
    void EndWrite(std::optional<std::int64_t> journalId);

    // What the operator has not heard yet: the archive failed (once a
    // failure episode), or works again.
    KeeperNews TakeNews();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace history
