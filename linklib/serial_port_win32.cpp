// Win32 back end of SerialPort: the unlocker's USB cable shows up as a COM
// port, opened exclusively and synchronously with fixed time-outs.
#include "serial_port.h"

#include "tick.h"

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

// One ReadFile returns when its request is filled, 10 ms after the last byte
// received, or after 20 ms in all. A write may take 1 s per byte plus 1 s.
constexpr DWORD kReadIntervalTimeoutMs = 10;
constexpr DWORD kReadTotalTimeoutMultiplierMs = 0;
constexpr DWORD kReadTotalTimeoutConstantMs = 20;
constexpr DWORD kWriteTotalTimeoutMultiplierMs = 1000;
constexpr DWORD kWriteTotalTimeoutConstantMs = 1000;

// Queue sizes handed to the driver: a whole group reply fits the receive queue.
constexpr DWORD kReceiveQueueBytes = 204800;
constexpr DWORD kTransmitQueueBytes = 1024;

// Write gives up when it has taken longer than this per byte to write.
constexpr std::uint32_t kWriteMsPerByte = 100;

// After a transfer call that failed outright (an unplugged device answers at
// once), wait a little before trying again instead of spinning a core.
constexpr DWORD kFailedTransferPauseMs = 10;

} // namespace

SerialPort::SerialPort()
    : m_handle(INVALID_HANDLE_VALUE), m_timeouts{}, m_dcb{}, m_portNumber(-1) {}

SerialPort::~SerialPort() {
    SerialPort::Close();
}

int SerialPort::Close() {
    if (m_handle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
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
    m_handle = handle;

    // From here on a failing configuration call does not make the open fail.
    m_timeouts.ReadIntervalTimeout = kReadIntervalTimeoutMs;
    m_timeouts.ReadTotalTimeoutMultiplier = kReadTotalTimeoutMultiplierMs;
    m_timeouts.ReadTotalTimeoutConstant = kReadTotalTimeoutConstantMs;
    m_timeouts.WriteTotalTimeoutMultiplier = kWriteTotalTimeoutMultiplierMs;
    m_timeouts.WriteTotalTimeoutConstant = kWriteTotalTimeoutConstantMs;
    SetCommTimeouts(m_handle, &m_timeouts);

    // The library never waits for line events; the mask is set all the same.
    SetCommMask(m_handle, eventMask | EV_RXCHAR);

    m_dcb.DCBlength = sizeof m_dcb;
    if (GetCommState(m_handle, &m_dcb)) {
        // Leave DTR and RTS alone: no modem-control side effects on the
        // unlocker (flag word AND 0xFFFFCFCF).
        m_dcb.fDtrControl = DTR_CONTROL_DISABLE;
        m_dcb.fRtsControl = RTS_CONTROL_DISABLE;
        if (BuildCommDCBA(lineSettings, &m_dcb))
            SetCommState(m_handle, &m_dcb);
    }

    SetupComm(m_handle, kReceiveQueueBytes, kTransmitQueueBytes);
    PurgeComm(m_handle, kPurgeAll);
    return 1;
}

bool SerialPort::IsOpen() const {
    return m_handle != INVALID_HANDLE_VALUE;
}

void SerialPort::Purge() {
    if (m_handle != INVALID_HANDLE_VALUE)
        PurgeComm(m_handle, kPurgeAll);
}

int SerialPort::Write(const char* bytes, int length) {
    if (length <= 0)
        length = bytes != nullptr ? static_cast<int>(std::strlen(bytes)) : 0;
    if (length <= 0)
        return 0;
    if (m_handle == INVALID_HANDLE_VALUE)
        return -1;

    const std::uint32_t start = TickCountMs();
    const std::uint32_t deadline = kWriteMsPerByte * static_cast<std::uint32_t>(length);
    int written = 0;
    for (;;) {
        DWORD moved = 0;
        WriteFile(m_handle, bytes + written, static_cast<DWORD>(length - written), &moved, nullptr);
        written += static_cast<int>(moved);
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

    const std::uint32_t start = TickCountMs();
    int got = 0;
    for (;;) {
        DWORD moved = 0;
        const BOOL ok =
            ReadFile(m_handle, buffer + got, static_cast<DWORD>(length - got), &moved, nullptr);
        got += static_cast<int>(moved);
        // A read that failed at once (device gone) would otherwise make the
        // caller's wait for a reply a busy loop for its whole time limit.
        if (!ok && moved == 0)
            Sleep(kFailedTransferPauseMs);
        if (TickLimitPassed(start, timeLimitMs))
            return got;
        if (got >= length)
            return got;
    }
}
