// The simulated unlocker: serves one pseudo terminal and answers the
// unlocker's AT command set from an in-memory store of groups and records.
// Used by the unlocker-sim program and in-process by the tests. See README.md.
#pragma once

#include "tools/unlocker-sim/faults.h"
#include "tools/unlocker-sim/options.h"
#include "tools/unlocker-sim/sample_data.h"
#include "tools/unlocker-sim/state_file.h"
#include "tools/unlocker-sim/store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace unlocker_sim {

// It behaves as the device does and never better: a reply once begun is sent
// whole, whatever the client purges (the master's packet mode only counts
// the purges), and commands are answered one after another.
class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator(); // Stop()

    // Opens the pty, links it at linkPath and starts answering on a thread.
    bool Start(std::string* error);
    // Stops answering, removes the link and saves the state file (if any).
    void Stop();
    // Blocks until the simulator hung up or was stopped (for the CLI).
    void Wait();
    // The same with a limit; true when it hung up or was stopped.
    bool WaitFor(int milliseconds);
    // The last failure of Start or of the state save in Stop ("" if none).
    std::string LastError() const;

    std::string SlavePath() const;

    // Inspection and control for tests; safe while the simulator runs.
    std::string ReceivedBytes() const;                 // every byte received
    std::vector<std::string> ReceivedCommands() const; // each command line without CR LF
    void ClearReceived();
    // How often the client purged what it had received (tcflush), since the
    // start or the last ClearReceived.
    long long Purges() const;
    std::vector<Group> Groups() const;
    std::int64_t LastSyncTime() const; // value of the last AT+ISYNCTIME, 0 if none
    // Also restarts the counters of the hang-up faults.
    void SetFaults(const Faults& faults);
    // The next replies to commands starting with `commandPrefix` are the raw
    // bytes given (OK line included, if wanted) instead of the store's answer.
    // An override stays until ClearReplyOverrides; setting the same prefix
    // again replaces it; of several matching prefixes the longest wins. An
    // overridden command is not carried out (the store stays as it was); the
    // faults still apply to the given bytes.
    void SetReplyOverride(const std::string& commandPrefix, const std::string& rawReply);
    void ClearReplyOverrides();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace unlocker_sim
