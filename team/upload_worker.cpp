#include "team/upload_worker.h"

#include "team/connect.h"
#include "team/outbox_upload.h"
#include "team/server_schema.h"

#include <algorithm>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace team {

// The connection's socket, known to the destructor for as long as the
// connection is in use: shutting it down ends any libpq call blocked on it.
class SocketInUse {
public:
    SocketInUse(UploadWorker& worker, PGconn* conn) : m_worker(worker) {
        const std::lock_guard lock(m_worker.m_mutex);
        if (m_worker.m_stop)
            throw TeamError(TeamError::Kind::Unreachable, "stopped");
        m_worker.m_socket = PQsocket(conn);
    }
    ~SocketInUse() {
        const std::lock_guard lock(m_worker.m_mutex);
        m_worker.m_socket = -1;
    }
    SocketInUse(const SocketInUse&) = delete;
    SocketInUse& operator=(const SocketInUse&) = delete;

private:
    UploadWorker& m_worker;
};

std::string StatusText(const UploadStatus& status) {
    using State = UploadStatus::State;
    switch (status.state) {
    case State::Starting:
        return "正在连接服务器…";
    case State::Synced:
        return "已同步";
    case State::Waiting:
        return "等待上传 " + std::to_string(status.pending) + " 个快照";
    case State::Unreachable:
        return "无法连接服务器：" + status.reason + "（等待上传 " + std::to_string(status.pending) +
               " 个快照）";
    case State::Failed:
        return "服务器拒收：" + status.reason + "（等待上传 " + std::to_string(status.pending) +
               " 个快照）";
    }
    return {};
}

UploadWorker::UploadWorker(TeamSettings settings, OutboxFactory makeOutbox,
                           std::function<void()> onStatusChanged, WorkerTiming timing)
    : m_settings(std::move(settings)), m_makeOutbox(std::move(makeOutbox)),
      m_onStatusChanged(std::move(onStatusChanged)), m_timing(timing), m_thread([this] { Run(); }) {
}

UploadWorker::~UploadWorker() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_socket >= 0) {
#ifdef _WIN32
            shutdown(static_cast<SOCKET>(m_socket), SD_BOTH);
#else
            shutdown(m_socket, SHUT_RDWR);
#endif
        }
    }
    m_wake.notify_all();
    m_thread.join();
}

void UploadWorker::Notify() {
    {
        const std::lock_guard lock(m_mutex);
        m_notified = true;
    }
    m_wake.notify_all();
}

UploadStatus UploadWorker::Status() const {
    const std::lock_guard lock(m_mutex);
    return m_status;
}

void UploadWorker::Publish(UploadStatus status) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stop || m_status == status)
            return;
        m_status = std::move(status);
    }
    if (m_onStatusChanged)
        m_onStatusChanged();
}

bool UploadWorker::Wait(std::chrono::steady_clock::time_point until, bool pausing, Outbox* outbox) {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_wake.wait_until(lock, until, [this] { return m_stop || m_notified; }))
            return true; // the time is up
        if (m_stop)
            break;
        m_notified = false;
        if (!pausing || !outbox)
            return true;
        // Pausing after a failure: a new snapshot only changes the count.
        UploadStatus status = m_status;
        lock.unlock();
        try {
            status.pending = outbox->PendingCount();
            Publish(status);
        } catch (const std::exception&) {
            // The next attempt reports the local archive's trouble.
        }
        lock.lock();
    }
    return false;
}

void UploadWorker::Run() {
    using State = UploadStatus::State;
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<Outbox> outbox;
    std::chrono::milliseconds retry = m_timing.firstRetry;
    std::int64_t pending = 0;
    do {
        bool failed = false;
        try {
            if (!outbox)
                outbox = m_makeOutbox();
            pending = outbox->PendingCount();
            if (pending > 0) {
                // After a failure the status keeps its reason until a pass
                // succeeds (no flicker between "waiting" and the failure).
                if (retry == m_timing.firstRetry)
                    Publish({State::Waiting, pending, {}});
                const Connection conn = Connect(m_settings, &m_stop);
                const SocketInUse inUse(*this, conn.get());
                CheckServerReady(conn.get());
                const DrainCounts counts = DrainOutbox(conn.get(), *outbox, m_stop);
                pending = outbox->PendingCount();
                if (counts.refused > 0) {
                    failed = true;
                    Publish({State::Failed, pending, counts.refusal});
                } else if (pending > 0 && counts.stored + counts.alreadyThere + counts.gone == 0) {
                    // Not a single one went: never spin on an outbox that
                    // does not let go of its snapshots.
                    failed = true;
                    Publish({State::Failed, pending, "the outbox keeps what was uploaded"});
                }
            }
            if (!failed)
                Publish({pending > 0 ? State::Waiting : State::Synced, pending, {}});
        } catch (const TeamError& e) {
            failed = true;
            const State state =
                e.kind() == TeamError::Kind::Unreachable ? State::Unreachable : State::Failed;
            Publish({state, pending, e.what()});
        } catch (const std::exception& e) {
            // The local archive: open it again next time.
            failed = true;
            outbox.reset();
            Publish({State::Failed, pending, std::string("local archive: ") + e.what()});
        }

        if (failed) {
            const auto until = Clock::now() + retry;
            retry = std::min(retry * 2, m_timing.maxRetry);
            if (!Wait(until, true, outbox.get()))
                break;
        } else {
            retry = m_timing.firstRetry;
            // More arrived while uploading: go on at once.
            const auto until =
                Clock::now() + (pending > 0 ? std::chrono::milliseconds(0) : m_timing.recheck);
            if (!Wait(until, false, nullptr))
                break;
        }
    } while (!m_stop);
}

} // namespace team
