#include "app/port_watcher.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <wx/window.h>

#include <windows.h>

#include <dbt.h>

namespace {

std::mutex g_mutex;
std::vector<PortWatcher::Impl*> g_watchers;

} // namespace

struct PortWatcher::Impl {
    Callback callback;
    wxWindow* window = nullptr;
};

namespace {

// Ports are announced to every top-level window without registration; each
// watcher takes the messages of its own window only, so that one change is
// one call however many windows are open.
bool OnDeviceChange(wxWindow* window, WXUINT, WXWPARAM wParam, WXLPARAM lParam) {
    if (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE)
        return false;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_PORT)
        return false;
    const auto change = wParam == DBT_DEVICEARRIVAL ? PortWatcher::Change::Appeared
                                                    : PortWatcher::Change::Disappeared;
    std::vector<PortWatcher::Impl*> watchers;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        watchers = g_watchers;
    }
    for (PortWatcher::Impl* watcher : watchers) {
        if (watcher->window == window)
            watcher->callback(change);
    }
    return false; // the window's own handling goes on
}

} // namespace

PortWatcher::PortWatcher(Callback callback, void* window) : m_impl(std::make_unique<Impl>()) {
    m_impl->callback = std::move(callback);
    m_impl->window = static_cast<wxWindow*>(window);
    if (m_impl->window == nullptr)
        return;
    wxWindow::MSWRegisterMessageHandler(WM_DEVICECHANGE, OnDeviceChange);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_watchers.push_back(m_impl.get());
}

PortWatcher::~PortWatcher() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_watchers.erase(std::remove(g_watchers.begin(), g_watchers.end(), m_impl.get()),
                     g_watchers.end());
}

bool PortWatcher::IsWatching() const {
    return m_impl->window != nullptr;
}

bool PortPresent(const std::string& portName) {
    char target[512];
    return !portName.empty() && QueryDosDeviceA(portName.c_str(), target, sizeof target) != 0;
}
