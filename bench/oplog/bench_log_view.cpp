// Times CLogView loading a log file of many lines: the first load at the
// view's initial update, then a reload after the file changed, each with the
// repaint it leads to. Prints the time of each phase and the process's peak
// resident memory after it.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 bench_log_view [lines]
#include "bench/common/wx_bench.h"
#include "tests/common/process_time.h"
#include "oplog/log_view.h"
#include "oplog/oplog.h"
#include "text/cp936.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

namespace fs = std::filesystem;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool g_ok = true;

void Phase(const char* name, const std::function<void()>& work) {
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::printf("%-40s %8.3f s (CPU %.3f s)   peak %7.1f MiB%s\n", name, seconds, cpu,
                bench::PeakKiB() / 1024.0, seconds < 1.0 ? "" : "   (over 1 s)");
    g_ok = g_ok && seconds < 1.0;
}

// The program's own kinds of lines, level 1, with paths as they appear.
std::string MakeLog(int lines) {
    const std::string time = text::ToCp936("2010年05月07日 14:03:09");
    const std::string messages[] = {
        text::ToCp936("程序启动"),
        text::ToCp936("导出电子锁信息到文件[C:\\Quillon\\导出\\locks_0001.txt]"),
        text::ToCp936("写入电子锁信息到解锁器"),
        text::ToCp936("从文件[D:\\授权码\\auth_2010_05.txt]中导入电子锁授权信息"),
        text::ToCp936("系统退出"),
    };
    std::string log;
    for (int i = 0; i < lines; ++i)
        log += "1|" + time + "|" + messages[i % 5] + "\r\n";
    return log;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (!bench::StartWx(argc, argv))
        return 1;

    const fs::path dir =
        fs::temp_directory_path() / ("bench_log_view_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SetLogDirectory(dir.string());
    const fs::path log = dir / "log.txt";
    std::ofstream(log, std::ios::binary) << MakeLog(lines);
    std::printf("lines %d, file %.1f MiB, before the view: peak %.1f MiB\n", lines,
                static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0),
                bench::PeakKiB() / 1024.0);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 800));
    auto* view = new CLogView(frame);
    frame->Show();
    bench::Pump();

    Phase("first load (initial update), repaint", [&] {
        view->OnInitialUpdate();
        view->Update();
    });
    const int loaded = view->GetList()->GetRowCount(RS_ALL);
    bench::Pump();

    // The file changes: one more line, another modification time.
    std::ofstream(log, std::ios::binary | std::ios::app) << MakeLog(1);
    fs::last_write_time(log, fs::last_write_time(log) + std::chrono::seconds(2));
    Phase("reload after a change, repaint", [&] {
        view->ReloadLog();
        view->Update();
    });
    const int reloaded = view->GetList()->GetRowCount(RS_ALL);
    Phase("reload of an unchanged file", [&] { view->ReloadLog(); });
    std::printf("rows: %d loaded, %d after the change (expected %d, %d)\n", loaded, reloaded, lines,
                lines + 1);

    frame->Destroy();
    bench::Pump();
    fs::remove_all(dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return g_ok && bench::g_wxOk && loaded == lines && reloaded == lines + 1 ? 0 : 2;
}
