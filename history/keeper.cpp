/*
 * Keeps one run's history archive: State holds the path, the open Archive, the unlocker and user
 * stamps, and the failure flags. Every public call that needs the archive goes through Ensure,
 * which opens it lazily and prunes it on the first successful open after Open. Any exception
 * closes the archive through Failed, so the next call tries again. TakeNews turns the flags into a
 * single "failed" notice per failure and a single "recovered" notice only after that failure was
 * told.
 */
#include "history/keeper.h"

#include "history/archive_path.h"
#include "history/operator_and_computer.h"

#include <ctime>

namespace history {

// failureTold and recoveredUntold hold the notices still owed. For example, an open fails and
// TakeNews reports Failed; a later Ensure succeeds, and the next TakeNews reports Recovered. A
// failure that clears before TakeNews is called is never reported.
struct Keeper::State {
    bool wanted = false;
    bool pruned = false;
    std::string path;
    std::unique_ptr<Archive> archive;
    std::string failure; // why the archive cannot be used; empty while it works
    bool failureTold = false;
    bool recoveredUntold = false;
    std::string port;
    std::string version;
    // Read once, when the keeper is made; every snapshot of the run carries the same operator name
    // and computer name.
    std::string operatorName = CurrentOperator();
    std::string computer = CurrentComputer();
    std::function<void()> onStored;

    // Opens the archive when it is not open; false while it cannot be.
    bool Ensure() {
        if (archive)
            return true;
        if (!wanted)
            return false;
        if (path.empty()) {
            Failed("没有用户数据目录");
            return false;
        }
        // Read before the attempt, because success clears `failure`.
        const bool hadFailed = !failure.empty();
        try {
            archive = std::make_unique<Archive>(path);
            // Once a run: a busy archive opened again need not wait for it.
            if (!pruned)
                archive->Prune(std::time(nullptr));
            // Not reached when Prune throws, so pruning is retried at the next open.
            pruned = true;
        } catch (const std::exception& e) {
            archive.reset();
            Failed(e.what());
            return false;
        }
        failure.clear();
        // Told of the failure, so told of the recovery too.
        recoveredUntold = hadFailed && failureTold;
        failureTold = false;
        return true;
    }

    // After Ensure() said false: the failure, or that none is wanted.
    std::string WhyNotOpen() const { return wanted ? failure : std::string("历史记录已关闭"); }

    void Failed(const std::string& why) {
        archive.reset();
        // An exception with an empty message still counts as a failure, because an empty `failure`
        // means the archive works.
        failure = why.empty() ? std::string("未知错误") : why;
        // A new failure cancels any recovery notice not yet taken.
        recoveredUntold = false;
    }
};

Keeper::Keeper() : m_state(std::make_unique<State>()) {}

Keeper::~Keeper() = default;

// Resets every flag, so a reopen starts fresh: no old failure is owed, and pruning runs once more.
void Keeper::Open(const std::string& path) {
    State& s = *m_state;
    s.archive.reset();
    s.failure.clear();
    s.failureTold = false;
    s.recoveredUntold = false;
    s.wanted = true;
    s.pruned = false;
    s.path = path.empty() ? DefaultArchivePath() : path;
    // A failure here is only recorded, and TakeNews reports it.
    s.Ensure();
}

// The path is kept, but with `wanted` false Ensure never reopens and WhyNotOpen reports the
// archive as closed.
void Keeper::Close() {
    State& s = *m_state;
    s.archive.reset();
    s.wanted = false;
    s.failure.clear();
    s.failureTold = false;
    s.recoveredUntold = false;
}

bool Keeper::Wanted() const {
    return m_state->wanted;
}

const std::string& Keeper::Path() const {
    return m_state->path;
}

void Keeper::SetUnlocker(const std::string& port, const std::string& version) {
    m_state->port = port;
    m_state->version = version;
}

const std::string& Keeper::Port() const {
    return m_state->port;
}

void Keeper::OnStored(std::function<void()> callback) {
    m_state->onStored = std::move(callback);
}

// The stamps are written into the caller's snapshot only after the archive opens, so a failed keep
// leaves it unstamped.
KeepOutcome Keeper::Keep(Snapshot& snapshot, Durability durability) {
    State& s = *m_state;
    KeepOutcome outcome;
    if (!s.Ensure()) {
        outcome.failure = s.WhyNotOpen();
        return outcome;
    }
    snapshot.takenAt = std::time(nullptr);
    snapshot.port = s.port;
    snapshot.version = s.version;
    snapshot.operatorName = s.operatorName;
    snapshot.computer = s.computer;
    try {
        outcome.stored = s.archive->Add(snapshot, durability);
        // Add returning false means the snapshot matched the group's newest, and snapshot.id then
        // names that one.
        outcome.repeat = !outcome.stored;
        outcome.id = snapshot.id;
    } catch (const std::exception& e) {
        s.Failed(e.what());
        outcome.failure = s.failure;
        return outcome;
    }
    // The callback runs only for new snapshots, not repeats, and outside the try, so its
    // exceptions reach the caller.
    if (outcome.stored && s.onStored)
        s.onStored();
    return outcome;
}

// Calls Ensure, so a failed archive is retried here.
Archive* Keeper::Get() {
    return m_state->Ensure() ? m_state->archive.get() : nullptr;
}

const std::string& Keeper::Failure() const {
    return m_state->failure;
}

// Also retries the open, so an empty result means the archive is open now.
std::string Keeper::WhyNothingIsKept() {
    return m_state->Ensure() ? std::string() : m_state->WhyNotOpen();
}

void Keeper::Fail(const std::string& why) {
    m_state->Failed(why);
}

std::optional<std::int64_t> Keeper::BeginWrite(const WriteNote& note) {
    State& s = *m_state;
    if (!s.Ensure())
        return std::nullopt;
    try {
        return s.archive->BeginWrite(note);
    } catch (const std::exception& e) {
        s.Failed(e.what());
        return std::nullopt;
    }
}

void Keeper::EndWrite(std::optional<std::int64_t> journalId) {
    State& s = *m_state;
    // An empty journalId means BeginWrite noted nothing, so there is nothing to end.
    if (!journalId || !s.Ensure())
        return;
    try {
        s.archive->EndWrite(*journalId);
    } catch (const std::exception& e) {
        s.Failed(e.what());
    }
}

KeeperNews Keeper::TakeNews() {
    State& s = *m_state;
    KeeperNews news;
    // A failure is reported ahead of a recovery; after reporting, failureTold stays set until
    // Ensure succeeds or Open or Close resets it.
    if (!s.failure.empty() && !s.failureTold) {
        s.failureTold = true;
        news.kind = KeeperNews::Kind::Failed;
        news.failure = s.failure;
    } else if (s.recoveredUntold) {
        s.recoveredUntold = false;
        news.kind = KeeperNews::Kind::Recovered;
    }
    return news;
}

} // namespace history
