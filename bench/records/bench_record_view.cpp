// Times the record view on a real window against the unpaced simulated
// unlocker, through the view's own handlers: a refresh that reads a group of
// 3,300 records (a reply of about 262,144 bytes) until the rows are painted,
// the validation of 10,000 rows, the write of 3,300 records, and the import
// and export of record files of 3,300 and 100,000 records. Prints the
// time of each phase and the process's peak resident memory after it.
// Then a refresh of a group of 600 records with the simulator pacing its
// replies at 115200 baud, against the wire time, counting the ticks of a
// 100 ms timer meanwhile: the window's event loop runs during the read.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 bench_record_view [shot.png]
#include "bench/common/wx_bench.h"
#include "tests/common/files.h"
#include "tests/common/process_time.h"
#include "view_rig.h"

#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/timer.h>

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        SetAppDisplayName("Quillon");
        return true;
    }
};

bool g_ok = true;

void Phase(const char* name, double target, const std::function<void()>& work) {
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %7.3f s wall  %7.3f s cpu   peak %7.1f MiB   target < %.1f s%s\n", name,
                seconds, CpuSeconds() - cpuStart, bench::PeakKiB() / 1024.0, target,
                seconds < target ? "" : "   (MISSED)");
    g_ok = g_ok && seconds < target;
}

// Records of 79 bytes a lock line: 3,300 of them fill the 262,144-byte buffer.
unlocker_sim::Group BigGroup(int records) {
    unlocker_sim::Group group{1, "1", "2024-05-06 09:22:17", {}};
    for (int n = 0; n < records; ++n) {
        char barcode[32];
        std::snprintf(barcode, sizeof barcode, "%016d", n);
        group.records.push_back({barcode, "M", n % 2 ? "0" : "1",
                                 "0123456789ABCDEF0123456789ABCDEF", "2024-05-01 10:00:00", "1"});
    }
    return group;
}

// A lock reply of `records` valid lines, as the library hands it over.
std::string LockLines(int records) {
    std::string text;
    for (int n = 0; n < records; ++n) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "1,%016d,M,1,0123456789ABCDEF0123456789ABCDEF,2024-05-01 10:00:00,1\r\n", n);
        text += line;
    }
    return text;
}

// The frame's client area as a PNG file, to look at the form.
void SaveScreenshot(wxWindow* window, const char* path) {
    wxClientDC dc(window);
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    memory.SelectObject(wxNullBitmap);
    wxImage::AddHandler(new wxPNGHandler);
    bitmap.SaveFile(path, wxBITMAP_TYPE_PNG);
}

// A record file of `records` valid lines, as the export writes them.
std::string FileLines(int records) {
    std::string text;
    for (int n = 0; n < records; ++n) {
        char line[128];
        std::snprintf(line, sizeof line, "1,%016d,0,1,0123456789ABCDEF0123456789ABCDEF\r\n", n);
        text += line;
    }
    return text;
}

using test_files::ReadFile;
using test_files::WriteFile;

void Paint(CVaultixView* view) {
    view->GetRecordList()->Refresh();
    view->GetRecordList()->Update();
    PumpEvents();
}

// Counts its ticks, which only come while the event loop runs.
class TickCounter : public wxTimer {
public:
    void Notify() override { ++ticks; }
    int ticks = 0;
};

constexpr int kBaud = 115200;
constexpr int kPacedRecords = 600;
constexpr int kTickMs = 100;

// Bytes a reply takes on the line: the text the library hands over and the
// closing OK line, unless the text carries it already.
std::size_t WireBytes(const char* text) {
    const std::string reply(text);
    const bool hasOk = reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "OK\r\n") == 0;
    return reply.size() + (hasOk ? 0 : 4);
}

// A refresh of a group of kPacedRecords records paced at kBaud against the
// wire time of its two replies (group list and records). True when all rows
// arrived, within 5 % of the wire time, with the event loop ticking.
bool PacedRefresh() {
    ViewRig rig;
    unlocker_sim::Options options;
    options.groups.push_back(BigGroup(kPacedRecords));
    std::string error;
    if (!rig.Start(std::move(options), true, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    rig.Frame()->SetClientSize(1180, 760);
    PumpEvents();
    CVaultixView* view = rig.View();

    // The replies' sizes, read unpaced through the same library.
    std::vector<char> buffer(262144);
    rig.Frame()->UnlockerOperations().ReadGroup(buffer.data(), static_cast<int>(buffer.size()));
    std::size_t bytes = WireBytes(buffer.data());
    std::fill(buffer.begin(), buffer.end(), '\0');
    rig.Frame()->UnlockerOperations().ReadByGroupExt(1, buffer.data(),
                                                     static_cast<int>(buffer.size()));
    bytes += WireBytes(buffer.data());
    const double wire = static_cast<double>(bytes) * 10 / kBaud;

    unlocker_sim::Faults faults;
    faults.baud = kBaud;
    rig.Sim().SetFaults(faults);
    TickCounter ticker;
    const auto start = std::chrono::steady_clock::now();
    ticker.Start(kTickMs);
    view->RefreshFromUnlocker();
    ticker.Stop();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int rows = view->GetRecordList()->GetRowCount(RS_ALL);
    const double excess = (seconds - wire) / wire * 100;
    const int expectedTicks = static_cast<int>(seconds * 1000 / kTickMs);
    std::printf("paced refresh, %d records at %d baud: %.3f s wall, wire time of %zu bytes "
                "%.3f s (%+.1f %%, target within 5 %%)%s; %d timer ticks of %d expected\n",
                rows, kBaud, seconds, bytes, wire, excess,
                excess < 5 && excess > -5 ? "" : "   (MISSED)", ticker.ticks, expectedTicks);
    rig.Stop();
    return rows == kPacedRecords && excess < 5 && excess > -5 &&
           ticker.ticks >= expectedTicks * 3 / 4;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    if (!bench::StartWx(argc, argv))
        return 1;
    {
        ViewRig rig;
        unlocker_sim::Options options;
        options.groups.push_back(BigGroup(3300));
        std::string error;
        if (!rig.Start(std::move(options), true, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        rig.Frame()->SetClientSize(1180, 760);
        PumpEvents();
        CVaultixView* view = rig.View();
        std::printf("start                                        peak %7.1f MiB\n",
                    bench::PeakKiB() / 1024.0);

        Phase("refresh: group list + 3,300 records, painted", 0.3, [&] {
            view->RefreshFromUnlocker();
            Paint(view);
        });
        const int loaded = view->GetRecordList()->GetRowCount(RS_ALL);
        if (argc > 1)
            SaveScreenshot(view, argv[1]);

        rig.Answers().push_back(prompts::Answer::Yes); // the question before the write
        Phase("write 3,300 records (flush, write lines, read back)", 1.0,
              [&] { view->OnWriteToUnlocker(); });
        const std::size_t stored = rig.Sim().Groups().at(0).records.size();

        view->GetRecordList()->DeleteRows(RS_ALL);
        view->FillLockRows(records::ParseLockReply(LockLines(10000)));
        Paint(view);
        int invalid = -1;
        Phase("validate 10,000 rows, painted", 0.1, [&] {
            invalid = view->ValidateRecords();
            Paint(view);
        });

        // Record files: a file of 3,300 records in and out, then one of 100,000.
        const std::string small = rig.Dir() + "/3300.txt";
        const std::string large = rig.Dir() + "/100000.txt";
        const std::string exported = rig.Dir() + "/export.txt";
        WriteFile(small, FileLines(3300));
        WriteFile(large, FileLines(100000));
        std::string answer;
        prompts::SetFileHandler(
            [&answer](const prompts::FileRequest&) { return wxString::FromUTF8(answer); });
        answer = small;
        Phase("import a file of 3,300 records, painted", 0.2, [&] {
            view->OnImportAuthCodes();
            Paint(view);
        });
        const int imported = view->GetRecordList()->GetRowCount(RS_ALL);
        answer = exported;
        Phase("export 3,300 records", 0.1, [&] { view->OnSaveToFile(); });
        const bool sameBytes = ReadFile(exported) == ReadFile(small);
        answer = large;
        Phase("import a file of 100,000 records, painted", 2.0, [&] {
            view->OnImportAuthCodes();
            Paint(view);
        });
        const int importedLarge = view->GetRecordList()->GetRowCount(RS_ALL);

        std::printf("rows loaded %d, stored after the write %zu, invalid %d, imported %d and %d, "
                    "export equals the file read: %s, prompts %zu\n",
                    loaded, stored, invalid, imported, importedLarge, sameBytes ? "yes" : "no",
                    rig.Prompts().size());
        g_ok = g_ok && imported == 3300 && importedLarge == 100000 && sameBytes;
        for (const Prompt& prompt : rig.Prompts())
            std::printf("  prompt: %s\n", prompt.text.c_str());
        g_ok = g_ok && loaded == 3300 && stored == 3300 && invalid == 0;
        rig.Stop();
    }
    g_ok = PacedRefresh() && g_ok;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return g_ok ? 0 : 1;
}
