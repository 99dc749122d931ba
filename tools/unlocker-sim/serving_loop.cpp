/*
 * Runs the simulated unlocker's serving thread. Each round of Run snapshots the faults and
 * counters under the shared mutex. When idle, it takes the oldest queued command through
 * NextReply, then waits in ppoll on the wake descriptor and the pty master. ReadInput splits the
 * client's bytes into command lines. NextReply turns one line into a reply, either an override or
 * the executed command, shaped by the faults. DueBytes and WriteReply send that reply paced by the
 * baud rate, and HangUp closes the line once a hang-up fault's count is reached.
 */
#include "tools/unlocker-sim/serving_loop.h"

#include "tools/unlocker-sim/command_set.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace unlocker_sim {
namespace {

// A command line that grows beyond this without CR LF is dropped as noise.
const size_t kMaxCommandLine = 64 * 1024;

std::string LocalNowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return TimeText(tm);
}

} // namespace

// Threads waiting on endedCv wake to see ended set; Run and HangUp call this with mu held.
void SharedState::MarkEnded() {
    ended = true;
    endedCv.notify_all();
}

ServingLoop::ServingLoop(SharedState& shared, Pty& pty, int wakeFd,
                         const std::atomic<bool>& stopping)
    : m_shared(shared), m_pty(pty), m_wakeFd(wakeFd), m_stopping(stopping), m_buffer(1 + 16384) {}

void ServingLoop::ReadInput() {
    const ssize_t n = read(m_pty.masterFd, m_buffer.data(), m_buffer.size());
    if (n <= 0) {
        return;
    }
    // In packet mode the first byte is TIOCPKT_DATA when client data follows, and otherwise a set
    // of status bits with no data.
    if (m_buffer[0] != TIOCPKT_DATA) {
        // Packet mode status: the client purged its queues (tcflush). A
        // device cannot see that: the reply in progress goes on, and the
        // commands received are answered in turn. Only counted, for tests.
        const unsigned char status = static_cast<unsigned char>(m_buffer[0]);
        if (status & TIOCPKT_FLUSHREAD) {
            std::lock_guard<std::mutex> lock(m_shared.mu);
            ++m_shared.purges;
        }
        return;
    }
    const char* data = m_buffer.data() + 1;
    const size_t len = static_cast<size_t>(n - 1);
    {
        std::lock_guard<std::mutex> lock(m_shared.mu);
        // Every byte is logged, including parts of lines later dropped as overlong.
        m_shared.received.append(data, len);
    }
    m_pending.append(data, len);
    size_t end;
    while ((end = m_pending.find("\r\n")) != std::string::npos) {
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 2);
        // A bare CR LF is neither recorded nor answered.
        if (line.empty()) {
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_shared.mu);
            m_shared.commands.push_back(line);
        }
        m_queue.push_back(std::move(line));
    }
    if (m_pending.size() > kMaxCommandLine) {
        m_pending.clear();
    }
}

bool ServingLoop::NextReply() {
    const std::string line = std::move(m_queue.front());
    m_queue.pop_front();
    {
        std::lock_guard<std::mutex> lock(m_shared.mu);
        // The faults are reread for each command, so a caller's change applies from the next
        // command on.
        m_faults = m_shared.opts.faults;
        // The command is counted even when silence drops it: with silentAfter 2, the first two
        // commands are answered and no later one is.
        const long long taken = m_shared.commandsTaken++;
        if (m_faults.silent || (m_faults.silentAfter >= 0 && taken >= m_faults.silentAfter)) {
            return false; // recorded, neither answered nor carried out
        }
        const std::string command = CommandOf(line);
        const std::string* override = m_shared.overrides.Find(command);
        m_out = ShapeReply(
            line,
            override ? *override
                     : ExecuteCommand(command, m_shared.opts, m_shared.lastSync, LocalNowText()),
            m_faults);
        // writeLines advances only while loseWriteAnswerEvery is positive. With 3, the third,
        // sixth and later write lines are carried out but get no reply.
        if (command.rfind("AT+IWRITELOCK=", 0) == 0 && m_faults.loseWriteAnswerEvery > 0 &&
            ++m_shared.writeLines % m_faults.loseWriteAnswerEvery == 0) {
            return false; // carried out, the answer lost
        }
    }
    m_sent = 0;
    m_baud = m_faults.baud;
    m_t0 = Clock::now();
    // An empty reply counts as answered at once and leaves m_replying false.
    if (m_out.empty()) {
        std::lock_guard<std::mutex> lock(m_shared.mu);
        ++m_shared.answered;
        return false;
    }
    m_replying = true;
    return true;
}

size_t ServingLoop::DueBytes(timespec* wait, bool* timed) const {
    *timed = false;
    if (!m_replying) {
        return 0;
    }
    // Paced, byte i is released when its 10 bit times have passed: at
    // t0 + (i + 1) * 10 / baud.
    size_t due = m_out.size();
    if (m_baud > 0) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_t0).count();
        // At 9600 baud and 0.01 s in, 9 bytes are due; the cast rounds down, so no byte goes out
        // early.
        due = std::min(m_out.size(), static_cast<size_t>(elapsed * m_baud / 10.0));
        if (due <= m_sent) {
            // With 9 bytes sent at 9600 baud, byte 10 is due at 100/9600 s, about 10.4 ms, and the
            // wait is whatever remains of that.
            const double next = static_cast<double>(m_sent + 1) * 10.0 / m_baud;
            const double left = std::max(0.0, next - elapsed);
            wait->tv_sec = static_cast<time_t>(left);
            wait->tv_nsec = static_cast<long>((left - static_cast<double>(wait->tv_sec)) * 1e9);
            *timed = true;
        }
    }
    if (m_faults.hangUpAfterBytes >= 0) {
        // Run hangs up as soon as m_bytesSent reaches the limit, so the difference is positive
        // here. This cap lets the reply reach hangUpAfterBytes, counted over all replies, but not
        // pass it.
        due = std::min(due, m_sent + static_cast<size_t>(m_faults.hangUpAfterBytes - m_bytesSent));
    }
    return due;
}

void ServingLoop::WriteReply(size_t due) {
    // At most 4096 bytes go out per write; a partial or refused write leaves the rest for a later
    // round.
    const size_t chunk = std::min<size_t>(due - m_sent, 4096);
    const ssize_t n = write(m_pty.masterFd, m_out.data() + m_sent, chunk);
    if (n <= 0) {
        return;
    }
    m_sent += static_cast<size_t>(n);
    std::lock_guard<std::mutex> lock(m_shared.mu);
    m_shared.replyBytes += n;
    // Only the last byte of a reply marks it answered, and the hangUpAfter check in Run relies on
    // that.
    if (m_sent == m_out.size()) {
        m_replying = false;
        ++m_shared.answered;
    }
}

// Closing the master flushes the slave's unread input, so the client gets up
// to a second to read what was sent (until its queue stays empty).
void ServingLoop::HangUp() {
    const auto limit = Clock::now() + std::chrono::seconds(1);
    int quiet = 0;
    // The loop ends after two empty checks in a row, after one second, or at once on stopping.
    // Each check waits up to 5 ms on the wake descriptor, so a stop cuts the wait short.
    while (!m_stopping.load() && Clock::now() < limit && quiet < 2) {
        int pending = 0;
        if (ioctl(m_pty.slaveFd, TIOCINQ, &pending) != 0 || pending == 0) {
            ++quiet;
        } else {
            quiet = 0;
        }
        pollfd p{m_wakeFd, POLLIN, 0};
        poll(&p, 1, 5);
    }
    m_pty.Close();
    std::lock_guard<std::mutex> lock(m_shared.mu);
    // linkRemoved is set whether or not the link still pointed at this slave.
    if (!m_faults.leaveLinkOnHangUp) {
        RemoveLinkIfOurs(m_shared.opts.linkPath, m_shared.slavePath);
        m_shared.linkRemoved = true;
    }
    m_shared.MarkEnded();
}

void ServingLoop::Run() {
    while (!m_stopping.load()) {
        long long answered = 0;
        {
            std::lock_guard<std::mutex> lock(m_shared.mu);
            m_faults = m_shared.opts.faults;
            answered = m_shared.answered;
            m_bytesSent = m_shared.replyBytes;
        }
        // The count hang-up waits for the reply in progress to finish. The byte hang-up does not,
        // because DueBytes has already held the output at the limit.
        if ((!m_replying && m_faults.hangUpAfter >= 0 && answered >= m_faults.hangUpAfter) ||
            (m_faults.hangUpAfterBytes >= 0 && m_bytesSent >= m_faults.hangUpAfterBytes)) {
            HangUp();
            return;
        }
        // A command with nothing to send (silent, answer lost or empty reply) goes straight to the
        // next round, so queued commands are drained before any wait.
        if (!m_replying && !m_queue.empty() && !NextReply()) {
            continue;
        }

        timespec wait{};
        bool timed = false;
        const size_t due = DueBytes(&wait, &timed);
        const bool wantWrite = m_replying && due > m_sent;
        pollfd fds[2] = {
            {m_wakeFd, POLLIN, 0},
            {m_pty.masterFd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
        // Without pacing the wait has no timeout: input, a wake or a writable master ends it.
        if (ppoll(fds, 2, timed ? &wait : nullptr, nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::lock_guard<std::mutex> lock(m_shared.mu);
            m_shared.lastError = std::string("poll: ") + std::strerror(errno);
            break;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // This only drains the eventfd counter. Waking is what matters, so that the next round
            // rereads the faults and the stopping flag.
            [[maybe_unused]] ssize_t n = read(m_wakeFd, &count, sizeof count);
        }
        if (fds[1].revents & (POLLIN | POLLPRI)) {
            ReadInput();
            continue; // look at the input (a purge, say) before writing more
        }
        if ((fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLOUT)) {
            // Not expected while we hold the slave open; do not spin.
            pollfd p{m_wakeFd, POLLIN, 0};
            poll(&p, 1, 10);
            continue;
        }
        // Bytes are written only when some are due and the master has room, so pacing holds even
        // when poll woke for another reason.
        if (wantWrite && (fds[1].revents & POLLOUT)) {
            WriteReply(due);
        }
    }
    // Reached on stop or on a poll error; the hang-up path marks the end itself.
    std::lock_guard<std::mutex> lock(m_shared.mu);
    m_shared.MarkEnded();
}

} // namespace unlocker_sim
