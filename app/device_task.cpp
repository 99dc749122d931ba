#include "app/device_task.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/progdlg.h>

namespace {

// Below this a call shows no dialog: most exchanges answer in milliseconds.
constexpr auto kQuietTime = std::chrono::milliseconds(250);
constexpr auto kPulse = std::chrono::milliseconds(50);

} // namespace

int RunDeviceTask(wxWindow* parent, const wxString& what, const std::function<int()>& call) {
    std::packaged_task<int()> task(call);
    std::future<int> result = task.get_future();
    std::thread worker(std::move(task));

    if (result.wait_for(kQuietTime) != std::future_status::ready) {
        wxProgressDialog dialog(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Quillon"),
                                what, 100, parent,
                                wxPD_APP_MODAL | wxPD_ELAPSED_TIME | wxPD_SMOOTH);
        while (result.wait_for(kPulse) != std::future_status::ready)
            dialog.Pulse(); // runs the event loop: the window repaints
    }
    worker.join();
    return result.get();
}
