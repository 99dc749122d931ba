// Which device file a port number COMn opens on POSIX systems.
#pragma once

#include <string>

// When VAULTIX_PORT_DIR is set: "$VAULTIX_PORT_DIR/COMn" and nothing else.
// Otherwise the default table, which puts USB unlockers first:
//   COM0..COM15  -> /dev/ttyACM0..15   (USB CDC ACM: the unlocker's own class)
//   COM16..COM31 -> /dev/ttyUSB0..15   (USB serial adapters)
//   COM32..COM63 -> /dev/ttyS0..31     (on-board serial ports)
// An empty result means the number has no device.
std::string PosixPortPath(int port);

// The port number whose device file is `path`, or -1 for none.
int PosixPortNumber(const std::string& path);

// The highest port number the search tries, and the last one of the USB
// classes (ttyACM, ttyUSB) in the default table.
inline constexpr int kLastPortNumber = 63;
inline constexpr int kLastUsbPortNumber = 31;
