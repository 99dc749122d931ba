// Watches serial ports appearing and disappearing through the platform's
// notifications; nothing is sent to any device.
//
// Linux: inotify on /dev (ttyACM*, ttyUSB*), or on $VAULTIX_PORT_DIR (COM*)
// when that is set, as the link library then opens nothing else. Windows:
// WM_DEVICECHANGE for ports, as it reaches the given top-level window (its
// window procedure subclassed).
//
// Linux calls back on the watcher's own thread, Windows on the window's
// thread; a window receiving the changes posts them to itself (CallAfter).
// No wx here: quillon-cli waits with the same watcher.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PortWatcher {
public:
    enum class Change { Appeared, Disappeared };
    // `port` names the port that came or went ("COM3"), or is empty when the
    // platform lost track (too many changes at once): any port may have come
    // or gone then. Changes are reported one by one, in the order they came.
    using Callback = std::function<void(Change, const std::string& port)>;

    // `window`: the native handle of the top-level window whose messages
    // carry the changes (Windows: its HWND; ignored elsewhere).
    explicit PortWatcher(Callback callback, void* window = nullptr);
    ~PortWatcher();
    PortWatcher(const PortWatcher&) = delete;
    PortWatcher& operator=(const PortWatcher&) = delete;

    // False when the platform refused the watch (the program then only
    // learns of a port at a connect).
    bool IsWatching() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Whether the port "COMn" still has its device file (Linux) or its device
// (Windows). A name that is no port counts as absent.
bool PortPresent(const std::string& portName);

// The ports that exist but cannot be opened (held by another program, no
// permission), one line each, with the system's reason (UTF-8):
// "串口 COM0（/dev/ttyACM0）无法打开：被其他程序占用（Device or resource busy）".
// Nothing is sent; a port that opens is closed again at once. Linux looks at
// the USB ports of the table (COM0..COM31) or every port of
// $VAULTIX_PORT_DIR; Windows at every COM port the system has.
std::vector<std::string> PortOpenProblems();
