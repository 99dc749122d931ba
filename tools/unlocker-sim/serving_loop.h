// The serving thread: reads command lines from the pty, answers them one at
// a time and writes the replies out, paced and cut short as the faults ask.
#pragma once

#include "tools/unlocker-sim/options.h"
#include "tools/unlocker-sim/pty_link.h"
#include "tools/unlocker-sim/reply_overrides.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace unlocker_sim {

// What the serving thread shares with the simulator's callers; all under mu.
struct SharedState {
    mutable std::mutex mu;
    std::condition_variable endedCv;
    Options opts;
    ReplyOverrides overrides;
    std::string received;              // every byte received
    std::vector<std::string> commands; // each command line without CR LF
    std::int64_t lastSync = 0;
    long long answered = 0;      // replies completed since the faults were set
    long long replyBytes = 0;    // reply bytes written since the faults were set
    long long commandsTaken = 0; // commands taken since the faults were set
    long long writeLines = 0;    // write lines carried out since the faults were set
    long long purges = 0;        // the client's purges of what it had received
    std::string slavePath;
    std::string lastError;
    bool ended = true; // no thread serving: never started, hung up or stopped
    bool linkRemoved = true;

    void MarkEnded(); // needs mu held
};

class ServingLoop {
public:
    // `wakeFd` (an eventfd) interrupts the wait when the faults change or
    // `stopping` is set.
    ServingLoop(SharedState& shared, Pty& pty, int wakeFd, const std::atomic<bool>& stopping);

    // Serves until `stopping` is set or a hang-up fault closes the line.
    void Run();

private:
    using Clock = std::chrono::steady_clock;

    // The read step: takes what the client sent; complete lines join the
    // queue. A purge by the client changes nothing here (it is counted).
    void ReadInput();
    // The next-reply step: answers the oldest queued line. False when there
    // is nothing to send for it (silent, or an empty reply).
    bool NextReply();
    // The write step: sends reply bytes up to `due`.
    void WriteReply(size_t due);
    // How many reply bytes may be out by now; sets *wait when the next byte
    // is not due yet (pacing).
    size_t DueBytes(timespec* wait, bool* timed) const;
    // Closes the line after giving the client time to read what was sent.
    void HangUp();

    SharedState& m_shared;
    Pty& m_pty;
    const int m_wakeFd;
    const std::atomic<bool>& m_stopping;

    Faults m_faults;                 // as of the start of this round
    long long m_bytesSent = 0;       // shared.replyBytes as of the start of this round
    std::string m_pending;           // bytes of a command line not yet ended
    std::deque<std::string> m_queue; // complete command lines not yet answered
    std::string m_out;               // the reply being sent
    size_t m_sent = 0;
    bool m_replying = false;
    int m_baud = 0;
    Clock::time_point m_t0;
    std::vector<char> m_buffer;
};

} // namespace unlocker_sim
