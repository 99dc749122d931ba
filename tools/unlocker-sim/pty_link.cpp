/*
 * Sets up the simulator's end of a serial line. OpenPty opens a raw, packet-mode, non-blocking
 * pseudo terminal and keeps a slave descriptor, MakeLink publishes the slave's path under a
 * symbolic link, and RemoveLinkIfOurs takes that link down. OpenPty's failure paths call
 * Pty::Close, so a failed open leaves nothing behind.
 */
#include "tools/unlocker-sim/pty_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace unlocker_sim {

void Pty::Close() {
    // Each descriptor is reset to -1 after closing, so a second Close, from a failure path and
    // later from a hang-up, does nothing.
    for (int* fd : {&masterFd, &slaveFd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

bool OpenPty(Pty& pty, std::string* error) {
    auto fail = [&](const std::string& why) {
        // errno is saved before Close, whose close calls may overwrite it.
        const int err = errno;
        pty.Close();
        *error = why + ": " + std::strerror(err);
        return false;
    };
    pty.masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.masterFd < 0) {
        return fail("posix_openpt");
    }
    char name[256];
    if (grantpt(pty.masterFd) != 0 || unlockpt(pty.masterFd) != 0 ||
        ptsname_r(pty.masterFd, name, sizeof name) != 0) {
        return fail("pseudo terminal set-up");
    }
    pty.slaveFd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.slaveFd < 0) {
        return fail(std::string("open ") + name);
    }
    termios tio{};
    // A failing tcgetattr leaves the terminal settings as they are instead of failing the open.
    if (tcgetattr(pty.slaveFd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tcsetattr(pty.slaveFd, TCSANOW, &tio);
    }
    int on = 1;
    if (ioctl(pty.masterFd, TIOCPKT, &on) != 0) {
        return fail("TIOCPKT");
    }
    const int flags = fcntl(pty.masterFd, F_GETFL);
    // Non-blocking, so the serving loop's reads and writes return at once and it waits only in
    // poll.
    fcntl(pty.masterFd, F_SETFL, flags | O_NONBLOCK);
    pty.slavePath = name;
    return true;
}

bool MakeLink(const std::string& target, const std::string& link, std::string* error) {
    struct stat st {};
    // lstat, not stat, so a link whose target is gone is still seen and replaced.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = link + " exists and is not a symbolic link; not replacing it";
            return false;
        }
        // ENOENT is tolerated because the link may vanish between lstat and unlink.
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

void RemoveLinkIfOurs(const std::string& link, const std::string& target) {
    if (link.empty() || target.empty()) {
        return;
    }
    char buffer[4096];
    // readlink adds no terminating null, so the text is built from the returned length n.
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n >= 0 && std::string(buffer, static_cast<size_t>(n)) == target) {
        unlink(link.c_str());
    }
}

} // namespace unlocker_sim
