// SerialPort: the library's only contact with the serial port.
//
// One process-wide object opens a port by number with fixed line settings,
// writes command bytes, reads reply bytes and closes the port. There are two
// back ends with the same behaviour: Win32 (serial_port_win32.cpp) and POSIX
// termios (serial_port_posix.cpp); each keeps its own handle and settings in
// its Native record, so no platform header reaches the callers.
#pragma once

#include <cstdint>
#include <memory>

class SerialPort {
public:
    SerialPort();
    // Closes the port if one is open; returns 0 in every case.
    virtual int Close();
    virtual ~SerialPort();

    // Closes any open port first, then opens port `port` (COMn). Returns 1 when
    // the port was opened, whatever the configuration calls answered, 0 when
    // opening failed. The library passes 115200, 'N', 8, 1 and event mask 9.
    int Open(int port, int baud, char parity, int dataBits, int stopBits, unsigned eventMask);
    bool IsOpen() const;
    // Discards everything queued in both directions.
    void Purge();
    // Returns the bytes written, 0 when there was nothing to write, -1 when
    // the deadline of 100 ms per byte passed. length <= 0: strlen(bytes).
    int Write(const char* bytes, int length);
    // Returns the bytes placed in buffer (0 or more) within timeLimitMs; a
    // limit of 0 means one short read attempt. Never reports an error.
    int Read(char* buffer, int length, std::uint32_t timeLimitMs);
    // True once a transfer found the device gone (unplugged, hung up): the
    // port stays open but nothing will answer on it again until the next
    // Open. Callers stop waiting for a reply then.
    bool IsDeviceGone() const;
    // Looks at the open port without sending or taking anything: true (and
    // IsDeviceGone from then on) when its device hung up or was unplugged
    // while nobody used the port. False for a closed port.
    bool CheckDeviceGone();
    int PortNumber() const { return m_portNumber; }

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

private:
    struct Native; // the back end's handle and line settings
    std::unique_ptr<Native> m_native;
    int m_portNumber;
};
