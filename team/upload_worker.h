// The program's uploads to the team archive, on a thread of their own: the
// outbox is drained whenever there is something in it, retried with growing
// pauses while the server does not answer, and the state is there to show.
// Nothing here ever runs on or waits for the caller's thread.
#pragma once

#include "team/outbox.h"
#include "team/team_settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace team {

struct UploadStatus {
    enum class State {
        Starting,    // nothing tried yet
        Synced,      // the outbox is empty
        Waiting,     // `pending` snapshots to upload (uploading now, or next)
        Unreachable, // the server cannot be reached: `reason` is libpq's
        Failed,      // the server or the local archive refused: `reason`
    };
    State state = State::Starting;
    std::int64_t pending = 0;
    std::string reason;

    bool operator==(const UploadStatus&) const = default;
};

// One line for a status bar or quillon-cli team status.
std::string StatusText(const UploadStatus& status);

struct WorkerTiming {
    std::chrono::milliseconds firstRetry{5000}; // doubled after each failure...
    std::chrono::milliseconds maxRetry{600000}; // ...up to this; reset by a success
    std::chrono::milliseconds recheck{60000};   // a look at the outbox without Notify()
};

class UploadWorker {
public:
    // Starts the thread; `makeOutbox` is called on it. `onStatusChanged`,
    // when given, is called on the worker's thread after each change (the
    // program posts an event from it), never once the destructor began.
    UploadWorker(TeamSettings settings, OutboxFactory makeOutbox,
                 std::function<void()> onStatusChanged = {}, WorkerTiming timing = {});
    // Stops at once: a connect in progress is given up, an upload in progress
    // is cut off (the server keeps nothing of it; it goes again next time).
    ~UploadWorker();
    UploadWorker(const UploadWorker&) = delete;
    UploadWorker& operator=(const UploadWorker&) = delete;

    // Something new is in the outbox. Uploads at once unless the worker is
    // pausing after a failure (then only the count is brought up to date).
    void Notify();
    UploadStatus Status() const;

private:
    void Run();
    void Publish(UploadStatus status);
    // Sleeps until `until`, Notify() or the stop; false when stopping.
    bool Wait(std::chrono::steady_clock::time_point until, bool pausing, Outbox* outbox);

    const TeamSettings m_settings;
    const OutboxFactory m_makeOutbox;
    const std::function<void()> m_onStatusChanged;
    const WorkerTiming m_timing;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    bool m_notified = false;
    UploadStatus m_status;
    int m_socket = -1; // of the connection in use, cut off by the destructor

    friend class SocketInUse;
    std::thread m_thread; // last: starts once everything above is ready
};

} // namespace team
