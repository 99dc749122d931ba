// Times CLogView opening a big log file and taking a line appended to it.
// The file is read behind the window: the benchmark runs the event loop as
// the program would and notes when the first rows show, when the whole file
// is in the list, the longest time the loop was held up by one step (what
// the operator feels as a frozen window) and the process's peak resident
// memory.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 bench_log_view [MiB]
#include "bench/common/wx_bench.h"
#include "oplog/log_view.h"
#include "oplog/oplog.h"
#include "text/cp936.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The program's own kinds of lines, level 1, with paths as they appear.
std::string MakeLines(long lines) {
    const std::string time = text::ToCp936("2010年05月07日 14:03:09");
    const std::string messages[] = {
        text::ToCp936("程序启动"),
        text::ToCp936("导出电子锁信息到文件[C:\\Quillon\\导出\\locks_0001.txt]"),
        text::ToCp936("写入电子锁信息到解锁器"),
        text::ToCp936("从文件[D:\\授权码\\auth_2010_05.txt]中导入电子锁授权信息"),
        text::ToCp936("系统退出"),
    };
    std::string log;
    for (long i = 0; i < lines; ++i)
        log += "1|" + time + "|" + messages[i % 5] + "\r\n";
    return log;
}

// Processor time of the calling thread: a step's own work, without the time
// the thread waited for a core on a busy machine.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Run {
    double firstRows = -1; // seconds until the list first had a row more
    double done = -1;      // seconds until `finished` held
    double longestStep = 0;
    double longestStepCpu = 0; // the window thread's processor time in its longest step
};

// Runs the event loop step by step from `start` until `finished` holds,
// noting when the row count first grew past `rowsBefore`.
Run Loop(CLogView& view, Clock::time_point start, int rowsBefore,
         const std::function<bool()>& finished) {
    Run run;
    while (true) {
        const Clock::time_point step = Clock::now();
        const double cpu = ThreadCpuSeconds();
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        const Clock::time_point now = Clock::now();
        run.longestStep = std::max(run.longestStep, Seconds(step, now));
        run.longestStepCpu = std::max(run.longestStepCpu, ThreadCpuSeconds() - cpu);
        if (run.firstRows < 0 && view.GetList()->GetRowCount(RS_ALL) > rowsBefore) {
            view.Update();
            run.firstRows = Seconds(start, Clock::now());
        }
        if (finished()) {
            run.done = Seconds(start, Clock::now());
            return run;
        }
        wxMilliSleep(1);
    }
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    const double mebibytes = argc > 1 ? std::atof(argv[1]) : 200;
    if (!bench::StartWx(argc, argv))
        return 1;

    const fs::path dir =
        fs::temp_directory_path() / ("bench_log_view_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SetLogDirectory(dir.string());
    const fs::path log = dir / "log.txt";
    long lines = 0;
    {
        const std::string block = MakeLines(10000);
        std::ofstream out(log, std::ios::binary);
        while (static_cast<double>(lines) * static_cast<double>(block.size()) / 10000 <
               mebibytes * 1024 * 1024) {
            out << block;
            lines += 10000;
        }
    }
    std::printf("lines %ld, file %.1f MiB, before the view: peak %.1f MiB\n", lines,
                static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0),
                bench::PeakKiB() / 1024.0);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 800));
    auto* view = new CLogView(frame);
    frame->Show();
    bench::Pump();

    Clock::time_point start = Clock::now();
    view->OnInitialUpdate();
    const double initialUpdate = Seconds(start, Clock::now());
    const Run open = Loop(*view, start, 0, [&] { return !view->IsLoading(); });
    const int loaded = view->GetList()->GetRowCount(RS_ALL);
    std::printf(
        "open:   initial update returned after %.3f s, first rows shown after %.3f s, "
        "all %d rows after %.3f s, longest step of the event loop %.3f s (most processor time "
        "in one step %.3f s), peak %.1f MiB\n",
        initialUpdate, open.firstRows, loaded, open.done, std::max(open.longestStep, initialUpdate),
        open.longestStepCpu, bench::PeakKiB() / 1024.0);

    // A line appended, as the program writes one; the view looks at the file.
    std::ofstream(log, std::ios::binary | std::ios::app) << MakeLines(1);
    fs::last_write_time(log, fs::last_write_time(log) + std::chrono::seconds(2));
    start = Clock::now();
    view->ReloadLog();
    const double reload = Seconds(start, Clock::now());
    const Run append = Loop(*view, start, loaded, [&] { return !view->IsLoading(); });
    const int appended = view->GetList()->GetRowCount(RS_ALL);
    std::printf("append: the look at the file took %.3f s, the new row shown after %.3f s, "
                "longest step of the event loop %.3f s, peak %.1f MiB\n",
                reload, append.firstRows, std::max(append.longestStep, reload),
                bench::PeakKiB() / 1024.0);
    std::printf("rows: %d loaded, %d after the append (expected %ld, %ld)\n", loaded, appended,
                lines, lines + 1);

    // The operator sorts by 内容 (a heading click); a line appended then goes
    // to its place in that order.
    start = Clock::now();
    view->GetList()->SortByColumn(2, true);
    std::printf("sort:   a heading click on 内容 took %.3f s\n", Seconds(start, Clock::now()));
    std::ofstream(log, std::ios::binary | std::ios::app) << MakeLines(1);
    fs::last_write_time(log, fs::last_write_time(log) + std::chrono::seconds(4));
    start = Clock::now();
    view->ReloadLog();
    const Run sortedAppend = Loop(*view, start, appended, [&] { return !view->IsLoading(); });
    std::printf("append under the sort: the new row shown after %.3f s, longest step of the "
                "event loop %.3f s\n",
                sortedAppend.firstRows, sortedAppend.longestStep);
    const int sortedRows = view->GetList()->GetRowCount(RS_ALL);

    frame->Destroy();
    bench::Pump();
    fs::remove_all(dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return bench::g_wxOk && loaded == lines && appended == lines + 1 && sortedRows == lines + 2 ? 0
                                                                                                : 2;
}
