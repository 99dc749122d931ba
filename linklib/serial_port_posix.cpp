// POSIX termios back end of SerialPort. Behaves like the Win32 back end as
// far as callers can tell, except that reads return as soon as bytes are
// there (poll) instead of waiting out a read-interval time-out.
#include "linklib/serial_port.h"

#include "linklib/posix_port_table.h"
#include "linklib/tick.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

std::uint32_t TickCountMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

namespace {

// One read attempt waits at most this long, as the Win32 read time-out does.
constexpr int kReadSliceMs = 20;

// What a tty reports once its device is gone: a USB serial device that was
// unplugged (EIO, ENXIO, ENODEV) or a line that was hung up (EIO, EPIPE).
bool IsDeviceGoneError(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;

void SleepMs(int ms) {
    if (ms > 0)
        poll(nullptr, 0, ms);
}

speed_t BaudConstant(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B115200;
    }
}

// Raw 8N1-style line settings; no flow control and no modem-control changes
// (HUPCL off, so closing does not drop DTR).
void ApplyLineSettings(int fd, int baud, char parity, int dataBits, int stopBits) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag &=
        ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL | CMSPAR);
    tio.c_cflag |= CLOCAL | CREAD;
    switch (dataBits) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    default:
        tio.c_cflag |= CS8;
        break;
    }
    switch (parity) {
    case 'E':
    case 'e':
        tio.c_cflag |= PARENB;
        break;
    case 'O':
    case 'o':
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 'M':
    case 'm':
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 'S':
    case 's':
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, BaudConstant(baud));
    cfsetospeed(&tio, BaudConstant(baud));
    tcsetattr(fd, TCSANOW, &tio);
}

} // namespace

struct SerialPort::Native {
    int fd = -1;
    bool deviceGone = false;
};

SerialPort::SerialPort() : m_native(std::make_unique<Native>()), m_portNumber(-1) {}

SerialPort::~SerialPort() {
    SerialPort::Close();
}

int SerialPort::Close() {
    if (m_native->fd >= 0) {
        // Give up exclusive use, or the next open of this tty by an ordinary
        // user would fail while another holder keeps it open.
        ioctl(m_native->fd, TIOCNXCL);
        flock(m_native->fd, LOCK_UN);
        close(m_native->fd);
        m_native->fd = -1;
    }
    m_native->deviceGone = false;
    m_portNumber = -1;
    return 0;
}

int SerialPort::Open(int port, int baud, char parity, int dataBits, int stopBits,
                     unsigned /*eventMask: the library never waits for line events*/) {
    Close();
    m_portNumber = port;
    const std::string path = PosixPortPath(port);
    if (path.empty())
        return 0;
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Exclusive, as the unlocker must not be shared: refuse a port another
    // program holds, then keep others out while we hold it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return 0;
    }
    ioctl(fd, TIOCEXCL);
    ApplyLineSettings(fd, baud, parity, dataBits, stopBits);
    tcflush(fd, TCIOFLUSH);
    m_native->fd = fd;
    return 1;
}

bool SerialPort::IsOpen() const {
    return m_native->fd >= 0;
}

bool SerialPort::IsDeviceGone() const {
    return m_native->deviceGone;
}

bool SerialPort::CheckDeviceGone() {
    if (m_native->fd < 0)
        return false;
    pollfd p{m_native->fd, POLLIN, 0};
    if (!m_native->deviceGone && poll(&p, 1, 0) > 0 && (p.revents & kHangUpEvents) != 0)
        m_native->deviceGone = true;
    return m_native->deviceGone;
}

void SerialPort::Purge() {
    if (m_native->fd >= 0)
        tcflush(m_native->fd, TCIOFLUSH);
}

int SerialPort::Write(const char* bytes, int length) {
    if (length <= 0)
        length = bytes != nullptr ? static_cast<int>(std::strlen(bytes)) : 0;
    if (length <= 0)
        return 0;
    const int fd = m_native->fd;
    if (fd < 0)
        return -1;
    const std::uint32_t start = TickCountMs();
    const std::uint32_t deadline = 100u * static_cast<std::uint32_t>(length);
    int written = 0;
    while (written < length) {
        const ssize_t n = write(fd, bytes + written, static_cast<size_t>(length - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        // A pulled cable will not come back within the deadline: give up now.
        if (n < 0 && IsDeviceGoneError(errno)) {
            m_native->deviceGone = true;
            return -1;
        }
        if (TickLimitPassed(start, deadline))
            return -1;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 10) > 0 && (p.revents & kHangUpEvents) != 0) {
                m_native->deviceGone = true;
                return -1;
            }
        } else {
            SleepMs(10); // hung-up device: wait, don't spin
        }
    }
    return written;
}

int SerialPort::Read(char* buffer, int length, std::uint32_t timeLimitMs) {
    const int fd = m_native->fd;
    if (length <= 0 || buffer == nullptr || fd < 0)
        return 0;
    const std::uint32_t start = TickCountMs();
    int got = 0;
    for (;;) {
        int waitMs = 0; // once bytes came, only take what is already there
        if (got == 0) {
            waitMs = kReadSliceMs;
            if (timeLimitMs > 0) {
                const std::uint32_t elapsed = TicksSince(start);
                const std::uint32_t left = elapsed > timeLimitMs ? 0 : timeLimitMs - elapsed;
                waitMs = static_cast<int>(std::min<std::uint32_t>(kReadSliceMs, left + 1));
            }
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, waitMs);
        bool hungUp = false;
        if (ready > 0) {
            const ssize_t n = read(fd, buffer + got, static_cast<size_t>(length - got));
            if (n > 0) {
                got += static_cast<int>(n);
                if (got == length)
                    return got;
                continue;
            }
            // Bytes that came before the hang-up were taken above; now the
            // line is gone for good.
            if ((n < 0 && IsDeviceGoneError(errno)) || (p.revents & kHangUpEvents) != 0) {
                m_native->deviceGone = true;
                return got;
            }
            hungUp = n == 0 || (errno != EAGAIN && errno != EINTR);
        }
        if (got > 0)
            return got;
        if (hungUp)
            SleepMs(waitMs); // a device that hung up reads EIO at once: don't spin
        if (TickLimitPassed(start, timeLimitMs))
            return got;
    }
}
