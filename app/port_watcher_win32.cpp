/*
 * The watcher subclasses the given window, and each port arrival or removal reaching it calls the
 * callback on that window's thread. The Impl pointer is the subclass data, so the Impl must live
 * until the destructor removes the subclass.
 */
#include "app/port_watcher.h"

#include <windows.h>

#include <commctrl.h>
#include <dbt.h>

struct PortWatcher::Impl {
    Callback callback;
    // Set only when the subclass was installed; IsWatching and the destructor both go by it.
    HWND window = nullptr;
};

namespace {

constexpr UINT_PTR kSubclassId = 0x51504F52; // one watcher a window

// Ports are announced to every top-level window without registration; the
// watcher looks at its window's messages before the window does.
LRESULT CALLBACK WatchPorts(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR data) {
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if (header != nullptr && header->dbch_devicetype == DBT_DEVTYP_PORT) {
            auto* impl = reinterpret_cast<PortWatcher::Impl*>(data);
            impl->callback(wParam == DBT_DEVICEARRIVAL ? PortWatcher::Change::Appeared
                                                       : PortWatcher::Change::Disappeared);
        }
    }
    // Every message, port or not, goes on to the window unchanged.
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

PortWatcher::PortWatcher(Callback callback, void* window) : m_impl(std::make_unique<Impl>()) {
    m_impl->callback = std::move(callback);
    auto* hwnd = static_cast<HWND>(window);
    if (hwnd != nullptr &&
        SetWindowSubclass(hwnd, WatchPorts, kSubclassId, reinterpret_cast<DWORD_PTR>(m_impl.get())))
        m_impl->window = hwnd;
}

PortWatcher::~PortWatcher() {
    if (m_impl->window != nullptr)
        RemoveWindowSubclass(m_impl->window, WatchPorts, kSubclassId);
}

bool PortWatcher::IsWatching() const {
    return m_impl->window != nullptr;
}

bool PortPresent(const std::string& portName) {
    char target[512];
    // An empty name counts as absent without asking; the target buffer only receives the mapping
    // and is not read.
    return !portName.empty() && QueryDosDeviceA(portName.c_str(), target, sizeof target) != 0;
}
