// The simulator's life cycle (start, stop, wait) and its inspection and
// control for tests; the serving itself is serving_loop.cpp.
#include "tools/unlocker-sim/unlocker_sim.h"

#include "tools/unlocker-sim/pty_link.h"
#include "tools/unlocker-sim/serving_loop.h"

#include <atomic>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace unlocker_sim {

// Everything the simulator owns: the state shared with the serving thread under shared.mu, the
// pty, an eventfd for waking that thread, the stop flag and the thread itself.
struct Simulator::Impl {
    // eventfd returns -1 on failure, and Start then refuses to run. The fd is non-blocking, so
    // Wake never waits.
    explicit Impl(Options o) : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        shared.opts = std::move(o);
    }
    ~Impl() {
        if (wakeFd >= 0) {
            close(wakeFd);
        }
    }
    void Wake() {
        if (wakeFd >= 0) {
            std::uint64_t one = 1;
            // Adds one to the eventfd counter, which makes it readable to the serving thread; the
            // result is not checked.
            [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
        }
    }

    SharedState shared;
    // Owned by the serving thread while it runs; by Start and Stop otherwise.
    Pty pty;
    const int wakeFd; // lives as long as the simulator, so SetFaults may always wake
    std::atomic<bool> stopping{false};
    std::thread thread;
};

Simulator::Simulator(Options options) : m_impl(std::make_unique<Impl>(std::move(options))) {}

Simulator::~Simulator() {
    Stop();
}

// Works on a copy of the options, so a failed state load leaves the shared options as they were; a
// loaded state is published before the pty opens. A failure records its reason in lastError as
// well as in *error.
bool Simulator::Start(std::string* error) {
    Impl& d = *m_impl;
    SharedState& s = d.shared;
    auto fail = [&](const std::string& why) {
        d.pty.Close();
        std::lock_guard<std::mutex> lock(s.mu);
        s.lastError = why;
        if (error) {
            *error = why;
        }
        return false;
    };
    if (d.thread.joinable()) {
        return fail("already started");
    }
    Options options;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        options = s.opts;
        s.lastError.clear();
    }
    if (options.linkPath.empty()) {
        return fail("no link path given");
    }
    if (d.wakeFd < 0) {
        return fail("eventfd failed");
    }
    // A state path whose file does not exist yet is no error; Start runs without it.
    if (options.loadStateAtStart && !options.statePath.empty() &&
        access(options.statePath.c_str(), F_OK) == 0) {
        std::string why;
        if (!LoadState(options.statePath, options, &why)) {
            return fail(why);
        }
        std::lock_guard<std::mutex> lock(s.mu);
        s.opts = options;
    }
    std::string why;
    if (!OpenPty(d.pty, &why) || !MakeLink(d.pty.slavePath, options.linkPath, &why)) {
        return fail(why);
    }
    {
        // Counters are reset under the lock before the thread starts, so it never sees those of an
        // earlier run.
        std::lock_guard<std::mutex> lock(s.mu);
        s.slavePath = d.pty.slavePath;
        s.linkRemoved = false;
        s.ended = false;
        s.answered = 0;
        s.replyBytes = 0;
        s.commandsTaken = 0;
        s.writeLines = 0;
    }
    d.stopping = false;
    // The thread holds `d` by reference; the destructor calls Stop, which joins the thread before
    // m_impl frees the Impl.
    d.thread = std::thread([&d] { ServingLoop(d.shared, d.pty, d.wakeFd, d.stopping).Run(); });
    return true;
}

void Simulator::Stop() {
    Impl& d = *m_impl;
    SharedState& s = d.shared;
    // If the simulator was never started or is already stopped, there is nothing to join and no
    // save.
    if (!d.thread.joinable()) {
        return;
    }
    // Order matters: set the flag, wake the thread so it need not wait for pty input, join, and
    // only then close the pty the thread was using. The link is removed here only if it has not
    // been removed already.
    d.stopping = true;
    d.Wake();
    d.thread.join();
    d.pty.Close();
    Options snapshot;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (!s.linkRemoved) {
            RemoveLinkIfOurs(s.opts.linkPath, s.slavePath);
            s.linkRemoved = true;
        }
        s.MarkEnded();
        snapshot = s.opts;
    }
    // The save runs from a snapshot taken outside the lock; its failure shows only in LastError.
    if (!snapshot.statePath.empty()) {
        std::string why;
        if (!SaveState(snapshot.statePath, snapshot, &why)) {
            std::lock_guard<std::mutex> lock(s.mu);
            s.lastError = why;
        }
    }
}

void Simulator::Wait() {
    std::unique_lock<std::mutex> lock(m_impl->shared.mu);
    // The predicate guards against spurious wake-ups of endedCv.
    m_impl->shared.endedCv.wait(lock, [this] { return m_impl->shared.ended; });
}

bool Simulator::WaitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_impl->shared.mu);
    // Returns the predicate's value, which is false when the time ran out.
    return m_impl->shared.endedCv.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                           [this] { return m_impl->shared.ended; });
}

std::string Simulator::LastError() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.lastError;
}

std::string Simulator::SlavePath() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.slavePath;
}

// Returns a copy made under the lock.
std::string Simulator::ReceivedBytes() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.received;
}

std::vector<std::string> Simulator::ReceivedCommands() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.commands;
}

void Simulator::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    m_impl->shared.received.clear();
    m_impl->shared.commands.clear();
    m_impl->shared.purges = 0;
}

long long Simulator::Purges() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.purges;
}

std::vector<Group> Simulator::Groups() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.opts.groups;
}

std::int64_t Simulator::LastSyncTime() const {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    return m_impl->shared.lastSync;
}

void Simulator::SetFaults(const Faults& faults) {
    {
        std::lock_guard<std::mutex> lock(m_impl->shared.mu);
        m_impl->shared.opts.faults = faults;
        m_impl->shared.answered = 0;
        m_impl->shared.replyBytes = 0;
        m_impl->shared.commandsTaken = 0;
        m_impl->shared.writeLines = 0;
    }
    // Wake runs outside the lock; wakeFd stays valid for the Impl's whole life, so this also works
    // when no thread is running.
    m_impl->Wake();
}

void Simulator::SetReplyOverride(const std::string& commandPrefix, const std::string& rawReply) {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    m_impl->shared.overrides.Set(commandPrefix, rawReply);
}

void Simulator::ClearReplyOverrides() {
    std::lock_guard<std::mutex> lock(m_impl->shared.mu);
    m_impl->shared.overrides.Clear();
}

} // namespace unlocker_sim
