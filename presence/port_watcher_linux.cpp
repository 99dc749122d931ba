/*
 * Watches the port directory with inotify on a thread of its own and turns each creation, move or
 * deletion of a port file into a "COMn" change for the callback. The constructor starts that
 * thread only when both descriptors and the watch were set up; the destructor wakes it through the
 * eventfd and joins it before closing them. The free functions, sending nothing, check which ports
 * of the table exist but cannot be opened or locked, and whether one named port still has its
 * file.
 */
#include "presence/port_watcher.h"

#include "linklib/posix_port_table.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

struct WatchedDir {
    std::string path;
    std::vector<std::string> prefixes; // names of port files in it
};

// The environment variable wins when set and non-empty; files in that directory are matched only
// by the "COM" prefix.
WatchedDir PortDirectory() {
    if (const char* dir = std::getenv("VAULTIX_PORT_DIR"); dir != nullptr && *dir != '\0')
        return {dir, {"COM"}};
    // The USB classes of the port table; on-board ports never come and go.
    return {"/dev", {"ttyACM", "ttyUSB"}};
}

// Matches prefixes only, so any name starting with one passes; the port-table lookup in Run then
// drops names for which PosixPortNumber gives a negative number.
bool IsPortName(const WatchedDir& dir, const char* name) {
    for (const std::string& prefix : dir.prefixes) {
        if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0)
            return true;
    }
    return false;
}

// Moves into or out of the directory count as appearances and disappearances, like creation and
// deletion.
constexpr std::uint32_t kAppearMask = IN_CREATE | IN_MOVED_TO;
constexpr std::uint32_t kDisappearMask = IN_DELETE | IN_MOVED_FROM;

} // namespace

struct PortWatcher::Impl {
    Callback callback;
    WatchedDir dir;
    int inotifyFd = -1;
    int stopFd = -1;
    std::thread thread;

    void Run() {
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            pollfd fds[2] = {{stopFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The stop descriptor is checked before any read, so a stop ends the loop even while
            // changes are still queued.
            if (fds[0].revents != 0)
                return;
            const ssize_t n = read(inotifyFd, buffer.data(), buffer.size());
            // The inotify descriptor is non-blocking, so a read with nothing queued gives no bytes
            // and the loop simply polls again.
            if (n <= 0)
                continue;
            // Each change in turn: a quick re-plug is a disappearance of the
            // port and then its appearance, never nothing.
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // Each record is the fixed header followed by `len` bytes of padded name, so this
                // steps to the start of the next record.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // After a queue overflow the names of the lost changes are unknown; an empty port
                // reported in both directions tells the receiver that any port may have come or
                // gone.
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    callback(Change::Disappeared, std::string());
                    callback(Change::Appeared, std::string());
                    continue;
                }
                if (event->len == 0 || !IsPortName(dir, event->name))
                    continue;
                const int number = PosixPortNumber(dir.path + "/" + event->name);
                if (number < 0)
                    continue; // a name outside the port table
                const std::string port = "COM" + std::to_string(number);
                // The two masks are tested separately, so an event carrying both kinds of bit
                // reports the disappearance before the appearance.
                if ((event->mask & kDisappearMask) != 0)
                    callback(Change::Disappeared, port);
                if ((event->mask & kAppearMask) != 0)
                    callback(Change::Appeared, port);
            }
        }
    }
};

PortWatcher::PortWatcher(Callback callback, void*) : m_impl(std::make_unique<Impl>()) {
    m_impl->callback = std::move(callback);
    m_impl->dir = PortDirectory();
    m_impl->inotifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    m_impl->stopFd = eventfd(0, EFD_CLOEXEC);
    // On any failure no thread is started, so IsWatching returns false; descriptors already made
    // are closed by the destructor.
    if (m_impl->inotifyFd < 0 || m_impl->stopFd < 0 ||
        inotify_add_watch(m_impl->inotifyFd, m_impl->dir.path.c_str(),
                          kAppearMask | kDisappearMask | IN_ONLYDIR) < 0)
        return;
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
}

PortWatcher::~PortWatcher() {
    // Writing 1 to the eventfd makes the stop descriptor readable, which ends Run; joining first
    // means the thread never polls a descriptor closed below.
    if (m_impl->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_impl->stopFd, &one, sizeof one);
        m_impl->thread.join();
    }
    for (int fd : {m_impl->inotifyFd, m_impl->stopFd}) {
        if (fd >= 0)
            close(fd);
    }
}

bool PortWatcher::IsWatching() const {
    return m_impl->thread.joinable();
}

std::vector<std::string> PortOpenProblems() {
    const bool ownDirectory =
        std::getenv("VAULTIX_PORT_DIR") != nullptr && *std::getenv("VAULTIX_PORT_DIR") != '\0';
    // With the environment's own directory every table number up to kLastPortNumber is checked,
    // otherwise only up to kLastUsbPortNumber.
    const int last = ownDirectory ? kLastPortNumber : kLastUsbPortNumber;
    std::vector<std::string> problems;
    for (int number = 0; number <= last; ++number) {
        const std::string path = PosixPortPath(number);
        std::error_code error;
        if (path.empty() || !std::filesystem::exists(path, error))
            continue;
        // Opened as the library opens it: a port held exclusively (TIOCEXCL)
        // refuses the open, one held with flock the lock.
        std::string reason;
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int why = errno;
            const char* what = why == EBUSY                    ? "被其他程序占用"
                               : why == EACCES || why == EPERM ? "没有权限"
                                                               : nullptr;
            reason = what ? std::string(what) + "（" + std::strerror(why) + "）"
                          : std::string(std::strerror(why));
        } else {
            // Even when the open succeeds, another process's lock makes the non-blocking flock
            // fail, which also counts as busy; closing the descriptor releases any lock taken
            // here.
            if (flock(fd, LOCK_EX | LOCK_NB) != 0)
                reason = "被其他程序占用";
            close(fd);
        }
        if (!reason.empty())
            problems.push_back("串口 COM" + std::to_string(number) + "（" + path + "）无法打开：" +
                               reason);
    }
    return problems;
}

bool PortPresent(const std::string& portName) {
    // Only "COM" followed by one or two characters passes, so at most COM99; the digit check then
    // rejects names such as "COM3a".
    if (portName.rfind("COM", 0) != 0 || portName.size() < 4 || portName.size() > 5)
        return false;
    const std::string digits = portName.substr(3);
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string path = PosixPortPath(std::atoi(digits.c_str()));
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}
