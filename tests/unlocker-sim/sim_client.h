// A plain termios client for the simulator tests.
#pragma once

#include "tests/common/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace simtest {

using Clock = std::chrono::steady_clock;

using test_files::TempDir;

// Owns one descriptor to the serial device at the path, set to raw mode at 115200 baud and
// non-blocking, and closed in the destructor. Copying is deleted so that two objects can never
// close the same descriptor.
class Client {
public:
    explicit Client(const std::string& path) {
        // O_NOCTTY keeps the pty from becoming the process's controlling terminal. O_NONBLOCK
        // makes reads and writes return EAGAIN, which Send and ReadUntil wait out with poll. If
        // open fails, m_fd stays -1 and callers must check IsOpen.
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0) {
            termios tio{};
            tcgetattr(m_fd, &tio);
            // Raw mode turns off echo, line editing and CR/LF translation, so the bytes arrive
            // exactly as sent and can be compared byte for byte.
            cfmakeraw(&tio);
            cfsetspeed(&tio, B115200);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~Client() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Drops both unread input and unsent output, so a late reply to an earlier command is not
    // taken as the answer to this one.
    void Purge() { tcflush(m_fd, TCIOFLUSH); }
    bool Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{m_fd, POLLOUT, 0};
                // Waits up to 10 ms for room, then retries. A zero-length write or any other error
                // returns false, possibly with part of the bytes already sent.
                poll(&p, 1, 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // Reads until the collected bytes end with `terminator` (empty: until the
    // time runs out) or the limit passes. *hungUp is set when the line hung up.
    std::string ReadUntil(const std::string& terminator, int limitMs, bool* hungUp = nullptr) {
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) {
                return got;
            }
            pollfd p{m_fd, POLLIN, 0};
            int rc = poll(&p, 1, static_cast<int>(left));
            // A timeout or a failed poll loops back, and the loop top returns once no time is
            // left.
            if (rc <= 0) {
                continue;
            }
            char buffer[4096];
            ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                got.append(buffer, static_cast<size_t>(n));
                if (!terminator.empty() && got.size() >= terminator.size() &&
                    got.compare(got.size() - terminator.size(), terminator.size(), terminator) ==
                        0) {
                    return got;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (hungUp) {
                    *hungUp = true;
                }
                return got;
            }
        }
    }

    // Purge, send the command with CR LF, read up to "OK\r\n" or "ERROR\r\n".
    std::string Exchange(const std::string& command, int limitMs = 2000) {
        Purge();
        Send(command + "\r\n");
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
        while (Clock::now() < end) {
            // Reads in 50 ms slices and stops only when the whole collected text ends with OK or
            // ERROR, so a line such as "+IBATTERY: 85\r\n" does not end the exchange. If no end
            // line comes, it returns whatever arrived after limitMs.
            got += ReadUntil("\r\n", 50);
            if (EndsWith(got, "OK\r\n") || EndsWith(got, "ERROR\r\n")) {
                break;
            }
        }
        return got;
    }

    static bool EndsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

private:
    int m_fd = -1;
};

} // namespace simtest
