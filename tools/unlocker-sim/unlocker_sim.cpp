// The simulated unlocker: a pseudo terminal, a thread that answers the AT
// command set from an in-memory store, and the fault modes.
#include "unlocker_sim.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace unlocker_sim {
namespace {

using Clock = std::chrono::steady_clock;

const char kOk[] = "OK\r\n";
const char kError[] = "ERROR\r\n";
// A command line that grows beyond this without CR LF is dropped as noise.
const size_t kMaxCommandLine = 64 * 1024;

std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

bool ParseDecimal(const std::string& text, long long lo, long long hi, long long* value) {
    if (text.empty() || text.size() > 20) {
        return false;
    }
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        if (v > (hi + 1) / 10 + 1) {
            return false; // far out of range; avoids overflow
        }
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') {
        v = -v;
    }
    if (v < lo || v > hi) {
        return false;
    }
    *value = v;
    return true;
}

bool ParseGroup(const std::string& text, int* group) {
    long long v = 0;
    if (!ParseDecimal(text, INT32_MIN, INT32_MAX, &v)) {
        return false;
    }
    *group = static_cast<int>(v);
    return true;
}

std::vector<std::string> SplitAll(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void AppendLockLine(std::string& out, const Group& g, const LockRecord& r) {
    out += std::to_string(g.number);
    out += ',';
    out += r.barcode;
    out += ',';
    out += r.model;
    out += ',';
    out += r.lockState;
    out += ',';
    out += r.authCode;
    out += ',';
    out += r.collectedAt;
    out += ',';
    out += r.method;
    out += "\r\n";
}

void AppendOldLockLine(std::string& out, const Group& g, const LockRecord& r) {
    out += std::to_string(g.number);
    out += ',';
    out += r.barcode;
    out += ',';
    out += r.lockState;
    out += ',';
    out += r.authCode;
    out += "\r\n";
}

// The faults that change the bytes of a reply (silent is handled before).
std::string ApplyFaults(const std::string& rawLine, std::string reply, const Faults& f) {
    const std::string ok = kOk;
    const bool endsOk = EndsWith(reply, ok);
    size_t okPos = endsOk ? reply.size() - ok.size() : reply.size();
    if (f.missingOk && endsOk) {
        reply.erase(okPos);
    }
    if (f.nulBytes) {
        reply.insert(okPos, 1, '\0');
    }
    std::string head;
    if (f.echo) {
        head = rawLine + "\r\n";
    }
    if (f.blankLine) {
        head += "\r\n";
    }
    return head + reply;
}

bool MakeLink(const std::string& target, const std::string& link, std::string* error) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = link + " exists and is not a symbolic link; not replacing it";
            return false;
        }
        if (unlink(link.c_str()) != 0 && errno != ENOENT) {
            *error = "cannot remove the old link " + link + ": " + std::strerror(errno);
            return false;
        }
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        *error = "cannot link " + link + " to " + target + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Removes `link` only while it still points at `target`.
void RemoveLinkIfOurs(const std::string& link, const std::string& target) {
    if (link.empty() || target.empty()) {
        return;
    }
    char buffer[4096];
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
        return;
    }
    if (std::string(buffer, static_cast<size_t>(n)) == target) {
        unlink(link.c_str());
    }
}

} // namespace

struct Simulator::Impl {
    explicit Impl(Options o) : opts(std::move(o)), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Impl() {
        if (wakeFd >= 0) {
            close(wakeFd);
        }
    }

    // Guarded by mu.
    mutable std::mutex mu;
    std::condition_variable endedCv;
    Options opts;
    std::map<std::string, std::string> overrides;
    std::string received;
    std::vector<std::string> commands;
    std::int64_t lastSync = 0;
    long long answered = 0;   // replies completed since the faults were set
    long long replyBytes = 0; // reply bytes written since the faults were set
    std::string slavePath;
    std::string lastError;
    bool ended = true; // no thread serving: never started, hung up or stopped
    bool linkRemoved = true;

    // Owned by the serving thread while it runs; by Start and Stop otherwise.
    int masterFd = -1;
    int slaveFd = -1;
    const int wakeFd; // lives as long as the simulator, so SetFaults may always wake
    std::atomic<bool> stopping{false};
    std::thread thread;

    void Run();
    void HangUp();
    void Wake() {
        if (wakeFd >= 0) {
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
        }
    }
    void CloseFds() {
        for (int* fd : {&masterFd, &slaveFd}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
    }
    // Both need mu held.
    std::string Answer(const std::string& rawLine, bool* silent);
    std::string Execute(const std::string& command);
    Group& GroupFor(int number);
};

Group& Simulator::Impl::GroupFor(int number) {
    auto& groups = opts.groups;
    for (Group& g : groups) {
        if (g.number == number) {
            return g;
        }
    }
    Group g;
    g.number = number;
    g.label = std::to_string(number) + opts.labelSuffix;
    g.createdAt = NowText();
    // Keep the groups in ascending order of number.
    auto pos = std::find_if(groups.begin(), groups.end(),
                            [number](const Group& other) { return other.number > number; });
    return *groups.insert(pos, std::move(g));
}

std::string Simulator::Impl::Execute(const std::string& cmd) {
    auto argOf = [&cmd](const char* prefix) -> std::optional<std::string> {
        size_t n = std::strlen(prefix);
        if (cmd.compare(0, n, prefix) == 0) {
            return cmd.substr(n);
        }
        return std::nullopt;
    };
    auto& groups = opts.groups;

    if (cmd == "AT+IBATTERY") {
        return "+IBATTERY: " + opts.battery + "\r\n" + kOk;
    }
    if (cmd == "AT+IVERSION") {
        return "+IVERSION: " + opts.version + "\r\n" + kOk;
    }
    if (cmd == "AT+IREADGROUP") {
        std::string out;
        for (const Group& g : groups) {
            out += std::to_string(g.number) + "," + g.label + "," + g.createdAt + "\r\n";
        }
        return out + kOk;
    }
    for (bool newer : {true, false}) {
        auto arg = argOf(newer ? "AT+IREADLOCK2=" : "AT+IREADLOCK=");
        if (!arg) {
            continue;
        }
        int number = 0;
        const bool all = (*arg == "ALL");
        if (!all && !ParseGroup(*arg, &number)) {
            return kError;
        }
        std::string out;
        for (const Group& g : groups) {
            if (all || g.number == number) {
                for (const LockRecord& r : g.records) {
                    newer ? AppendLockLine(out, g, r) : AppendOldLockLine(out, g, r);
                }
            }
        }
        return out + kOk;
    }
    if (cmd == "AT+IFLUSHLOCK") {
        groups.clear();
        return kOk;
    }
    if (auto arg = argOf("AT+IFLUSHGROUP=")) {
        int number = 0;
        if (!ParseGroup(*arg, &number)) {
            return kError;
        }
        for (Group& g : groups) {
            if (g.number == number) {
                g.records.clear();
            }
        }
        return kOk;
    }
    if (auto arg = argOf("AT+IDELETEGROUP=")) {
        int number = 0;
        if (!ParseGroup(*arg, &number)) {
            return kError;
        }
        std::erase_if(groups, [number](const Group& g) { return g.number == number; });
        return kOk;
    }
    if (auto arg = argOf("AT+IWRITELOCK=")) {
        if (opts.faults.refuseWrites) {
            return std::string("+IWRITELOCK: FULL\r\n") + kOk;
        }
        std::vector<std::string> f = SplitAll(*arg, ',');
        int number = 0;
        if (f.size() != 5 || !ParseGroup(f[0], &number) ||
            arg->find_first_of("\r\n") != std::string::npos) {
            return kError;
        }
        LockRecord r;
        r.barcode = f[1];
        r.model = f[2];
        r.lockState = f[3];
        r.authCode = f[4];
        r.collectedAt = NowText();
        r.method = "3";
        GroupFor(number).records.push_back(std::move(r));
        return kOk;
    }
    if (auto arg = argOf("AT+ISYNCTIME=")) {
        long long seconds = 0;
        if (!ParseDecimal(*arg, INT64_MIN + 1, INT64_MAX - 1, &seconds)) {
            return kError;
        }
        lastSync = seconds;
        return kOk;
    }
    return kError;
}

std::string Simulator::Impl::Answer(const std::string& rawLine, bool* silent) {
    const Faults& f = opts.faults;
    if (f.silent) {
        *silent = true;
        return {};
    }
    *silent = false;
    // Stray bytes before the command (noise, a lone line end) are ignored.
    std::string cmd = rawLine;
    size_t at = cmd.find("AT");
    if (at != std::string::npos) {
        cmd.erase(0, at);
    }
    const std::string* override = nullptr;
    size_t best = 0;
    for (const auto& [prefix, raw] : overrides) {
        if (cmd.compare(0, prefix.size(), prefix) == 0 && (!override || prefix.size() > best)) {
            override = &raw;
            best = prefix.size();
        }
    }
    return ApplyFaults(rawLine, override ? *override : Execute(cmd), f);
}

// Before closing the line, give the client up to a second to read what was
// sent: closing the master flushes the slave's unread input.
void Simulator::Impl::HangUp() {
    const auto limit = Clock::now() + std::chrono::seconds(1);
    int quiet = 0;
    while (!stopping.load() && Clock::now() < limit && quiet < 2) {
        int pending = 0;
        if (ioctl(slaveFd, TIOCINQ, &pending) != 0 || pending == 0) {
            ++quiet;
        } else {
            quiet = 0;
        }
        pollfd p{wakeFd, POLLIN, 0};
        poll(&p, 1, 5);
    }
    CloseFds();
    std::lock_guard<std::mutex> lock(mu);
    RemoveLinkIfOurs(opts.linkPath, slavePath);
    linkRemoved = true;
    ended = true;
    endedCv.notify_all();
}

void Simulator::Impl::Run() {
    std::string pending;           // bytes of a command line not yet ended
    std::deque<std::string> queue; // complete command lines not yet answered
    std::string out;               // the reply being sent
    size_t sent = 0;
    bool replying = false;
    int baud = 0;
    Clock::time_point t0;
    std::vector<char> buffer(1 + 16384);

    while (!stopping.load()) {
        Faults f;
        long long answeredNow = 0;
        long long bytesNow = 0;
        {
            std::lock_guard<std::mutex> lock(mu);
            f = opts.faults;
            answeredNow = answered;
            bytesNow = replyBytes;
        }
        if ((!replying && f.hangUpAfter >= 0 && answeredNow >= f.hangUpAfter) ||
            (f.hangUpAfterBytes >= 0 && bytesNow >= f.hangUpAfterBytes)) {
            HangUp();
            return;
        }
        if (!replying && !queue.empty()) {
            std::string line = std::move(queue.front());
            queue.pop_front();
            bool silent = false;
            {
                std::lock_guard<std::mutex> lock(mu);
                out = Answer(line, &silent);
                f = opts.faults;
            }
            if (silent) {
                continue;
            }
            sent = 0;
            baud = f.baud;
            t0 = Clock::now();
            replying = true;
            if (out.empty()) {
                replying = false;
                std::lock_guard<std::mutex> lock(mu);
                ++answered;
                continue;
            }
        }

        // How much of the reply may go out now. Paced, byte i is released when
        // its 10 bit times have passed: at t0 + (i + 1) * 10 / baud.
        size_t due = replying ? out.size() : 0;
        timespec wait{};
        bool timed = false;
        if (replying && baud > 0) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
            due = std::min(out.size(), static_cast<size_t>(elapsed * baud / 10.0));
            if (due <= sent) {
                const double next = static_cast<double>(sent + 1) * 10.0 / baud;
                const double left = std::max(0.0, next - elapsed);
                wait.tv_sec = static_cast<time_t>(left);
                wait.tv_nsec = static_cast<long>((left - static_cast<double>(wait.tv_sec)) * 1e9);
                timed = true;
            }
        }
        if (replying && f.hangUpAfterBytes >= 0) {
            due = std::min(due, sent + static_cast<size_t>(f.hangUpAfterBytes - bytesNow));
        }
        const bool wantWrite = replying && due > sent;

        pollfd fds[2] = {{wakeFd, POLLIN, 0},
                         {masterFd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
        int rc = ppoll(fds, 2, timed ? &wait : nullptr, nullptr);
        if (rc < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mu);
            lastError = std::string("poll: ") + std::strerror(errno);
            break;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
        }
        if (fds[1].revents & (POLLIN | POLLPRI)) {
            ssize_t n = read(masterFd, buffer.data(), buffer.size());
            if (n > 0 && buffer[0] == TIOCPKT_DATA) {
                const char* data = buffer.data() + 1;
                const size_t len = static_cast<size_t>(n - 1);
                {
                    std::lock_guard<std::mutex> lock(mu);
                    received.append(data, len);
                }
                pending.append(data, len);
                size_t end;
                while ((end = pending.find("\r\n")) != std::string::npos) {
                    std::string line = pending.substr(0, end);
                    pending.erase(0, end + 2);
                    if (line.empty()) {
                        continue;
                    }
                    {
                        std::lock_guard<std::mutex> lock(mu);
                        commands.push_back(line);
                    }
                    queue.push_back(std::move(line));
                }
                if (pending.size() > kMaxCommandLine) {
                    pending.clear();
                }
            } else if (n > 0) {
                // Packet mode status: the client purged its queues (tcflush).
                // What it discarded is gone; the reply in progress and the
                // commands before the purge are abandoned.
                const unsigned char status = static_cast<unsigned char>(buffer[0]);
                if (status & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) {
                    if (replying) {
                        replying = false;
                        out.clear();
                    }
                    queue.clear();
                }
                if (status & TIOCPKT_FLUSHWRITE) {
                    pending.clear();
                }
            }
            continue; // look at the input (a purge, say) before writing more
        }
        if ((fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLOUT)) {
            // Not expected while we hold the slave open; do not spin.
            pollfd p{wakeFd, POLLIN, 0};
            poll(&p, 1, 10);
            continue;
        }
        if (wantWrite && (fds[1].revents & POLLOUT)) {
            const size_t chunk = std::min<size_t>(due - sent, 4096);
            ssize_t n = write(masterFd, out.data() + sent, chunk);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                std::lock_guard<std::mutex> lock(mu);
                replyBytes += n;
                if (sent == out.size()) {
                    replying = false;
                    ++answered;
                }
            }
        }
    }
    std::lock_guard<std::mutex> lock(mu);
    ended = true;
    endedCv.notify_all();
}

Simulator::Simulator(Options options) : m_impl(std::make_unique<Impl>(std::move(options))) {}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start(std::string* error) {
    Impl& d = *m_impl;
    auto fail = [&](const std::string& why) {
        d.CloseFds();
        std::lock_guard<std::mutex> lock(d.mu);
        d.lastError = why;
        if (error) {
            *error = why;
        }
        return false;
    };
    if (d.thread.joinable()) {
        return fail("already started");
    }
    std::string linkPath;
    std::string statePath;
    bool loadState = false;
    {
        std::lock_guard<std::mutex> lock(d.mu);
        linkPath = d.opts.linkPath;
        statePath = d.opts.statePath;
        loadState = d.opts.loadStateAtStart;
        d.lastError.clear();
    }
    if (linkPath.empty()) {
        return fail("no link path given");
    }
    if (d.wakeFd < 0) {
        return fail("eventfd failed");
    }
    if (loadState && !statePath.empty() && access(statePath.c_str(), F_OK) == 0) {
        Options loaded;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            loaded = d.opts;
        }
        std::string why;
        if (!LoadState(statePath, loaded, &why)) {
            return fail(why);
        }
        std::lock_guard<std::mutex> lock(d.mu);
        d.opts = std::move(loaded);
    }

    d.masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d.masterFd < 0) {
        return fail(std::string("posix_openpt: ") + std::strerror(errno));
    }
    char name[256];
    if (grantpt(d.masterFd) != 0 || unlockpt(d.masterFd) != 0 ||
        ptsname_r(d.masterFd, name, sizeof name) != 0) {
        return fail(std::string("pseudo terminal set-up: ") + std::strerror(errno));
    }
    // Hold the slave open ourselves, so that the master never reads EIO while
    // no client has the port open.
    d.slaveFd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d.slaveFd < 0) {
        return fail(std::string("open ") + name + ": " + std::strerror(errno));
    }
    termios tio{};
    if (tcgetattr(d.slaveFd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tcsetattr(d.slaveFd, TCSANOW, &tio);
    }
    // Packet mode tells us when the client purges (tcflush).
    int on = 1;
    if (ioctl(d.masterFd, TIOCPKT, &on) != 0) {
        return fail(std::string("TIOCPKT: ") + std::strerror(errno));
    }
    int flags = fcntl(d.masterFd, F_GETFL);
    fcntl(d.masterFd, F_SETFL, flags | O_NONBLOCK);
    std::string why;
    if (!MakeLink(name, linkPath, &why)) {
        return fail(why);
    }
    {
        std::lock_guard<std::mutex> lock(d.mu);
        d.slavePath = name;
        d.linkRemoved = false;
        d.ended = false;
        d.answered = 0;
        d.replyBytes = 0;
    }
    d.stopping = false;
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void Simulator::Stop() {
    Impl& d = *m_impl;
    if (!d.thread.joinable()) {
        return;
    }
    d.stopping = true;
    d.Wake();
    d.thread.join();
    d.CloseFds();
    Options snapshot;
    {
        std::lock_guard<std::mutex> lock(d.mu);
        if (!d.linkRemoved) {
            RemoveLinkIfOurs(d.opts.linkPath, d.slavePath);
            d.linkRemoved = true;
        }
        d.ended = true;
        d.endedCv.notify_all();
        snapshot = d.opts;
    }
    if (!snapshot.statePath.empty()) {
        std::string why;
        if (!SaveState(snapshot.statePath, snapshot, &why)) {
            std::lock_guard<std::mutex> lock(d.mu);
            d.lastError = why;
        }
    }
}

void Simulator::Wait() {
    std::unique_lock<std::mutex> lock(m_impl->mu);
    m_impl->endedCv.wait(lock, [this] { return m_impl->ended; });
}

bool Simulator::WaitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_impl->mu);
    return m_impl->endedCv.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [this] { return m_impl->ended; });
}

std::string Simulator::LastError() const {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    return m_impl->lastError;
}

std::string Simulator::SlavePath() const {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    return m_impl->slavePath;
}

std::string Simulator::ReceivedBytes() const {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    return m_impl->received;
}

std::vector<std::string> Simulator::ReceivedCommands() const {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    return m_impl->commands;
}

void Simulator::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    m_impl->received.clear();
    m_impl->commands.clear();
}

std::vector<Group> Simulator::Groups() const {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    return m_impl->opts.groups;
}

std::int64_t Simulator::LastSyncTime() const {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    return m_impl->lastSync;
}

void Simulator::SetFaults(const Faults& faults) {
    {
        std::lock_guard<std::mutex> lock(m_impl->mu);
        m_impl->opts.faults = faults;
        m_impl->answered = 0;
        m_impl->replyBytes = 0;
    }
    m_impl->Wake();
}

void Simulator::SetReplyOverride(const std::string& commandPrefix, const std::string& rawReply) {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    m_impl->overrides[commandPrefix] = rawReply;
}

void Simulator::ClearReplyOverrides() {
    std::lock_guard<std::mutex> lock(m_impl->mu);
    m_impl->overrides.clear();
}

} // namespace unlocker_sim
