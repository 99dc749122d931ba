#include "ui/prompts/device_task.h"

#include "ui/toolkit/ui_text.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/progdlg.h>

namespace {

using Clock = std::chrono::steady_clock;

// Below this a call shows no dialog: most exchanges answer in milliseconds.
constexpr auto kQuietTime = std::chrono::milliseconds(250);
constexpr auto kPulse = std::chrono::milliseconds(50);

bool g_running = false;

using ui::Ui;

int SecondsSince(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count());
}

// The generic dialog on every platform, so that its one button carries the
// program's own label; no time flags, whose labels are the toolkit's.
std::unique_ptr<wxGenericProgressDialog> MakeDialog(wxWindow* parent, const wxString& message,
                                                    int range, bool canStop) {
    const wxString title = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Quillon");
    auto dialog = std::make_unique<wxGenericProgressDialog>(title, message, range, parent,
                                                            wxPD_APP_MODAL | wxPD_AUTO_HIDE |
                                                                (canStop ? wxPD_CAN_ABORT : 0));
    if (auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)))
        cancel->SetLabel(Ui("取消"));
    return dialog;
}

// What the dialog of a counted task says at a moment.
wxString CountedMessage(const wxString& what, const CountedWork& counted, int done,
                        Clock::time_point start) {
    wxString message = what + "\n" + wxString::Format(counted.countFormat, done, counted.total);
    if (counted.stopRequested)
        return message + "\n" + Ui("正在停止：当前记录完成后停止…");
    if (done >= counted.total)
        return message + "\n" + counted.finishing;
    if (done == 0)
        return message + "\n" + Ui("剩余时间：正在估算…");
    const double perStep =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(done);
    const int left = static_cast<int>(perStep * (counted.total - done) + 0.5);
    return message + "\n" + Ui("剩余时间：") + TimeLeftText(left);
}

} // namespace

wxString TimeLeftText(int seconds) {
    if (seconds < 60)
        return wxString::Format(Ui("约 %d 秒"), seconds < 1 ? 1 : seconds);
    return wxString::Format(Ui("约 %d 分 %d 秒"), seconds / 60, seconds % 60);
}

bool DeviceTaskRunning() {
    return g_running;
}

int RunDeviceTask(wxWindow* parent, const wxString& what, const std::function<int()>& call,
                  CountedWork* counted) {
    struct Running {
        bool outer = !g_running;
        Running() { g_running = true; }
        ~Running() {
            if (outer)
                g_running = false;
        }
    } running;
    const Clock::time_point start = Clock::now();
    std::packaged_task<int()> task(call);
    std::future<int> result = task.get_future();
    std::thread worker(std::move(task));

    if (result.wait_for(kQuietTime) != std::future_status::ready) {
        if (counted != nullptr) {
            // One more than the steps: the dialog never reaches its end (and
            // never turns into a finished one) while the call still runs.
            auto dialog = MakeDialog(parent, CountedMessage(what, *counted, 0, start),
                                     counted->total + 1, true);
            while (result.wait_for(kPulse) != std::future_status::ready) {
                const int done = counted->done;
                if (dialog->Update(done, CountedMessage(what, *counted, done, start)))
                    continue;
                // The worker stops after its step. The dialog stays, saying
                // so, until the call returns; one request is enough.
                counted->stopRequested = true;
                dialog->Resume();
                if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
                    cancel->Disable();
            }
        } else {
            int shown = -1;
            auto dialog = MakeDialog(parent, what, 100, false);
            while (result.wait_for(kPulse) != std::future_status::ready) {
                const int seconds = SecondsSince(start);
                if (seconds != shown) {
                    shown = seconds;
                    dialog->Pulse(what + "\n" + wxString::Format(Ui("已用时间：%d 秒"), seconds));
                } else {
                    dialog->Pulse(); // runs the event loop: the window repaints
                }
            }
        }
    }
    worker.join();
    return result.get();
}
