// Win32 back end of SerialPort: the unlocker's USB cable shows up as a COM
// port, opened exclusively and synchronously with fixed time-outs.
#include "linklib/serial_port.h"

#include "linklib/tick.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::uint32_t TickCountMs() {
    return static_cast<std::uint32_t>(GetTickCount());
}

namespace {

// Discards both queues and aborts pending transfers: PURGE_TXABORT |
// PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR.
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
static_assert(kPurgeAll == 0x0F, "purge flags");

// One ReadFile returns at once with the bytes already received; only when
// none are there does it wait, for the first one or 20 ms at most (interval
// and multiplier at MAXDWORD with a total constant: Windows' "return what is
// queued, else wait" mode). A reply thus costs no idle wait after its last
// byte. A write may take 1 s per byte plus 1 s.
constexpr DWORD kReadIntervalTimeoutMs = MAXDWORD;
constexpr DWORD kReadTotalTimeoutMultiplierMs = MAXDWORD;
constexpr DWORD kReadTotalTimeoutConstantMs = 20;
constexpr DWORD kWriteTotalTimeoutMultiplierMs = 1000;
constexpr DWORD kWriteTotalTimeoutConstantMs = 1000;

// Queue sizes handed to the driver: a whole group reply fits the receive queue.
constexpr DWORD kReceiveQueueBytes = 204800;
constexpr DWORD kTransmitQueueBytes = 1024;

// Write gives up when it has taken longer than this per byte to write.
constexpr std::uint32_t kWriteMsPerByte = 100;

// After a transfer call that failed outright, wait a little before trying
// again instead of spinning a core.
constexpr DWORD kFailedTransferPauseMs = 10;

// The errors with which WriteFile and ReadFile fail once the USB serial
// device behind the handle was unplugged. The handle stays valid, but
// nothing will ever answer on it again:
//   ERROR_BAD_COMMAND, ERROR_GEN_FAILURE  usbser.sys, the in-box USB CDC driver
//   ERROR_ACCESS_DENIED                   vendor USB serial drivers after removal
//   ERROR_DEVICE_REMOVED, ERROR_DEVICE_NOT_CONNECTED  drivers that say so
//   ERROR_NOT_READY                       virtual COM drivers, and wine on a
//                                         hung-up line
// ERROR_OPERATION_ABORTED is not among them: it also ends transfers after a
// line error on a live port.
bool IsDeviceGoneError(DWORD error) {
    switch (error) {
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_ACCESS_DENIED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY:
        return true;
    default:
        return false;
    }
}

// Bytes waiting in the driver's receive queue (0 when it cannot say).
DWORD QueuedBytes(HANDLE handle) {
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(handle, &errors, &status) ? status.cbInQue : 0;
}

} // namespace

struct SerialPort::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
    COMMTIMEOUTS timeouts{};
    DCB dcb{};
    bool deviceGone = false;
};

SerialPort::SerialPort() : m_native(std::make_unique<Native>()), m_portNumber(-1) {}

SerialPort::~SerialPort() {
    SerialPort::Close();
}

int SerialPort::Close() {
    if (m_native->handle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_native->handle);
        m_native->handle = INVALID_HANDLE_VALUE;
    }
    m_native->deviceGone = false;
    m_portNumber = -1;
    return 0;
}

int SerialPort::Open(int port, int baud, char parity, int dataBits, int stopBits,
                     unsigned eventMask) {
    // A port that is still open is closed first, even if this open fails.
    Close();
    m_portNumber = port;

    char deviceName[32];
    std::snprintf(deviceName, sizeof deviceName, "\\\\.\\COM%d", port);
    char lineSettings[64];
    std::snprintf(lineSettings, sizeof lineSettings, "baud=%d parity=%c data=%d stop=%d", baud,
                  parity, dataBits, stopBits);

    // Read and write, no sharing, no security attributes, an existing device
    // only, no overlapped I/O, no template.
    const HANDLE handle = CreateFileA(deviceName, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    Native& n = *m_native;
    n.handle = handle;

    // From here on a failing configuration call does not make the open fail.
    n.timeouts.ReadIntervalTimeout = kReadIntervalTimeoutMs;
    n.timeouts.ReadTotalTimeoutMultiplier = kReadTotalTimeoutMultiplierMs;
    n.timeouts.ReadTotalTimeoutConstant = kReadTotalTimeoutConstantMs;
    n.timeouts.WriteTotalTimeoutMultiplier = kWriteTotalTimeoutMultiplierMs;
    n.timeouts.WriteTotalTimeoutConstant = kWriteTotalTimeoutConstantMs;
    SetCommTimeouts(n.handle, &n.timeouts);

    // The library never waits for line events; the mask is set all the same.
    SetCommMask(n.handle, eventMask | EV_RXCHAR);

    n.dcb.DCBlength = sizeof n.dcb;
    if (GetCommState(n.handle, &n.dcb)) {
        // Leave DTR and RTS alone: no modem-control side effects on the
        // unlocker (flag word AND 0xFFFFCFCF).
        n.dcb.fDtrControl = DTR_CONTROL_DISABLE;
        n.dcb.fRtsControl = RTS_CONTROL_DISABLE;
        if (BuildCommDCBA(lineSettings, &n.dcb))
            SetCommState(n.handle, &n.dcb);
    }

    SetupComm(n.handle, kReceiveQueueBytes, kTransmitQueueBytes);
    PurgeComm(n.handle, kPurgeAll);
    return 1;
}

bool SerialPort::IsOpen() const {
    return m_native->handle != INVALID_HANDLE_VALUE;
}

bool SerialPort::IsDeviceGone() const {
    return m_native->deviceGone;
}

bool SerialPort::CheckDeviceGone() {
    const HANDLE handle = m_native->handle;
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // The driver of an unplugged USB serial device fails every request on
    // the handle, this one too.
    DWORD errors = 0;
    COMSTAT status{};
    if (!m_native->deviceGone && !ClearCommError(handle, &errors, &status) &&
        IsDeviceGoneError(GetLastError()))
        m_native->deviceGone = true;
    return m_native->deviceGone;
}

void SerialPort::Purge() {
    if (m_native->handle != INVALID_HANDLE_VALUE)
        PurgeComm(m_native->handle, kPurgeAll);
}

int SerialPort::Write(const char* bytes, int length) {
    if (length <= 0)
        length = bytes != nullptr ? static_cast<int>(std::strlen(bytes)) : 0;
    if (length <= 0)
        return 0;
    const HANDLE handle = m_native->handle;
    if (handle == INVALID_HANDLE_VALUE)
        return -1;

    const std::uint32_t start = TickCountMs();
    const std::uint32_t deadline = kWriteMsPerByte * static_cast<std::uint32_t>(length);
    int written = 0;
    for (;;) {
        DWORD moved = 0;
        const BOOL ok = WriteFile(handle, bytes + written, static_cast<DWORD>(length - written),
                                  &moved, nullptr);
        written += static_cast<int>(moved);
        // A pulled cable will not come back within the deadline: give up now.
        if (!ok && IsDeviceGoneError(GetLastError())) {
            m_native->deviceGone = true;
            return -1;
        }
        if (TickLimitPassed(start, deadline))
            return -1;
        if (written >= length)
            return written;
        if (moved == 0)
            Sleep(1); // nothing moved: don't spin until the deadline
    }
}

int SerialPort::Read(char* buffer, int length, std::uint32_t timeLimitMs) {
    if (length <= 0 || buffer == nullptr)
        return 0;

    const HANDLE handle = m_native->handle;
    const std::uint32_t start = TickCountMs();
    int got = 0;
    for (;;) {
        // Ask for what is queued, or for one byte when nothing is: a request
        // that can be filled returns at once, one that cannot waits out the
        // total time-out. (wine does not give the "return what is queued"
        // mode above its meaning and waits for a request to be filled.)
        const DWORD queued = QueuedBytes(handle);
        const DWORD want = (std::min)(static_cast<DWORD>(length - got), queued > 0 ? queued : 1);
        DWORD moved = 0;
        const BOOL ok = ReadFile(handle, buffer + got, want, &moved, nullptr);
        got += static_cast<int>(moved);
        if (!ok && IsDeviceGoneError(GetLastError())) {
            m_native->deviceGone = true;
            return got;
        }
        // Any other read that failed at once would otherwise make the
        // caller's wait for a reply a busy loop for its whole time limit.
        if (!ok && moved == 0)
            Sleep(kFailedTransferPauseMs);
        // Bytes came: the caller looks at them now. Another ReadFile would
        // only wait for bytes that the unlocker has not sent yet.
        if (got > 0)
            return got;
        if (TickLimitPassed(start, timeLimitMs))
            return got;
    }
}
