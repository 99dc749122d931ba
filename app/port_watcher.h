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

class PortWatcher {
public:
    enum class Change { Appeared, Disappeared };
    using Callback = std::function<void(Change)>;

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
