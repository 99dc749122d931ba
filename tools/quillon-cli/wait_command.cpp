// wait: until an unlocker answers, for scripts run when a device is plugged
// in. Between tries the command sleeps until a serial port appears (the
// program's port watcher) or, in case a change was missed, a while passes.
#include "presence/port_watcher.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/progress.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/unlocker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// A device that just appeared may not answer (nor be opened) at once.
constexpr auto kSettle = std::chrono::milliseconds(800);
// Tries again this long after the last one even without a change.
constexpr auto kRetry = std::chrono::seconds(5);

// Remembers that a port appeared since it was last asked.
class Appearances {
public:
    Appearances()
        : m_watcher([this](PortWatcher::Change change, const std::string&) {
              if (change != PortWatcher::Change::Appeared)
                  return;
              std::lock_guard<std::mutex> lock(m_mutex);
              m_appeared = true;
              m_changed.notify_all();
          }) {}

    // Waits until a port appeared or `until`; true when one did.
    bool WaitUntil(Clock::time_point until) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_until(lock, until, [this] { return m_appeared; });
        const bool appeared = m_appeared;
        m_appeared = false;
        return appeared;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_appeared = false;
    PortWatcher m_watcher; // last: its thread calls into the members above
};

} // namespace

int RunWait(const GlobalOptions& options, std::optional<double> timeoutSeconds) {
    Reporter report("wait", options.json);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        timeoutSeconds ? start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(*timeoutSeconds))
                       : Clock::time_point::max();
    Appearances appearances; // watching before the first try: nothing is missed
    ShowActivity("正在等待解锁器…", !options.quiet);
    for (;;) {
        {
            UnlockerSession session;
            if (const std::optional<Connection> connection = session.Connect(false)) {
                const double waited = std::chrono::duration<double>(Clock::now() - start).count();
                report.Data()["port"] = connection->port;
                report.Data()["battery"] = Text(connection->battery);
                report.Data()["waited_seconds"] = waited;
                report.Say("解锁器已应答，通信串口：" + connection->port);
                return report.Finish(kExitOk);
            }
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        const Clock::time_point next = now + kRetry < deadline ? now + kRetry : deadline;
        if (appearances.WaitUntil(next)) {
            const Clock::time_point settled = Clock::now() + kSettle;
            std::this_thread::sleep_until(settled < deadline ? settled : deadline);
        }
    }
    report.Data()["waited_seconds"] = std::chrono::duration<double>(Clock::now() - start).count();
    return report.Finish(kExitDevice, "等待解锁器超时：没有解锁器应答");
}

} // namespace cli
