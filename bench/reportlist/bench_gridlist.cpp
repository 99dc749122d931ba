// Times CGridListCtrl on a real window: inserting 10,000 rows of eight cells,
// colouring every row, sorting by a text column and by a date column. Prints
// the time of each phase and the process's peak resident memory after it.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env GDK_BACKEND=x11 bench_gridlist [rows]
#include "bench/common/wx_bench.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include <sys/resource.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

class BenchApp : public wxApp {
public:
    // Returns true without creating a window; main builds the frame and list itself after
    // bench::StartWx.
    bool OnInit() override { return true; }
};

bool g_ok = true;

// Runs `work` once between two steady-clock readings and prints its seconds with the peak resident
// memory reached so far. A phase of 1 s or more is marked and clears g_ok for good, which makes
// main exit with 2.
void Phase(const char* name, const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    std::printf("%-34s %8.3f s   peak %7.1f MiB%s\n", name, seconds, bench::PeakKiB() / 1024.0,
                seconds < 1.0 ? "" : "   (over 1 s)");
    g_ok = g_ok && seconds < 1.0;
}

// Walks each adjacent pair of rows through the list's own CompareRows: ascending fails on any pair
// ordered above 0, descending on any below 0. With fewer than two rows there is no pair to check,
// so it returns true.
bool IsSorted(const CGridListCtrl& list, int col, bool ascending) {
    for (int row = 1; row < list.GetItemCount(); ++row) {
        const int order = list.CompareRows(row - 1, row);
        if (ascending ? order > 0 : order < 0)
            return false;
    }
    (void)col;
    return true;
}

} // namespace

// Defines the application object without a main, so the main below drives start-up through
// bench::StartWx and shutdown by hand.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    // A non-numeric argument makes std::atoi return 0, so every insert, colour and sort loop below
    // runs zero times.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (!bench::StartWx(argc, argv))
        return 1;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 800));
    auto* parent = new wxPanel(frame);
    auto* list = new CGridListCtrl();
    const wxRect rect(0, 0, 1180, 760);
    list->CreateGrid(parent, 1004, &rect, 0x00800000 | 0x8000);
    list->SetColumnSpec(wxString::FromUTF8(
        "序号, 50, 1, 0; 组号, 60, 1, 0; 外机条码号, 180, 0; 机型, 80, 1, 0; 锁状态, 80, 1, 0; "
        "授权码, 320, 0; 采集时间, 200, 1, 0; 采集方法, 100, 1, 0"));
    list->ShowGridLines(true);
    list->EnableCellEditing(true);
    list->EnableHeaderSort(true);
    frame->Show();
    bench::Pump();
    std::printf("rows %d, after start-up: peak %.1f MiB\n", rows, bench::PeakKiB() / 1024.0);

    // The fixed seed makes every run insert the same cell texts, so timings from different runs
    // compare the same data.
    std::mt19937 random(1234);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>('0' + random() % 10));
        return s;
    };
    const wxString locked = wxString::FromUTF8("未解锁");
    const wxString unlocked = wxString::FromUTF8("已解锁");
    const wxString manual = wxString::FromUTF8("手工录入");
    const wxString modelPrefix = wxString::FromUTF8("机型");

    Phase("insert rows (8 cells each)", [&] {
        for (int i = 0; i < rows; ++i) {
            // Inserting at the current total row count appends the row; the returned index is the
            // row the following SetCellText calls fill.
            const int row =
                list->InsertRow(list->GetRowCount(RS_ALL), wxString::Format("%d", i + 1));
            list->SetCellText(row, 1, wxString::Format("%d", i % 7));
            list->SetCellText(row, 2, digits(16));
            // Builds model texts such as prefix + "-KQ042": two random capital letters and three
            // zero-padded digits.
            const char first = static_cast<char>('A' + random() % 26);
            const char second = static_cast<char>('A' + random() % 26);
            list->SetCellText(row, 3,
                              modelPrefix + wxString::Format("-%c%c%03d", first, second,
                                                             static_cast<int>(random() % 1000)));
            list->SetCellText(row, 4, random() % 2 ? locked : unlocked);
            list->SetCellText(row, 5, digits(32));
            // Dates come out as 20YY-MM-DD hh:mm:ss with years 2010 to 2024 and days 1 to 28, so
            // every date is valid. Each field is zero-padded, so text order matches time order.
            list->SetCellText(
                row, 6,
                wxString::Format(
                    "20%02d-%02d-%02d %02d:%02d:%02d", static_cast<int>(10 + random() % 15),
                    static_cast<int>(1 + random() % 12), static_cast<int>(1 + random() % 28),
                    static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                    static_cast<int>(random() % 60)));
            list->SetCellText(row, 7, manual);
        }
    });
    bench::Pump();

    // Includes the one repaint that the redraw requests lead to.
    Phase("colour rows (redraw each), repaint", [&] {
        for (int i = 0; i < rows; ++i)
            list->SetCellBkColor(i, -1, i % 2 ? 0xC0FFFF : 0xFFFFFF, true);
        // wxWindow::Update paints the areas invalidated by the redraw requests at once, so that
        // paint falls inside the timed phase.
        list->Update();
    });
    Phase("colour rows (no redraw)", [&] {
        for (int i = 0; i < rows; ++i)
            list->SetCellBkColor(i, -1, i % 3 ? 0x64C8FF : 0xF0FFF0, false);
    });
    bench::Pump();

    list->SetRowStates(rows / 2, RS_SELECTED | RS_FOCUSED);
    Phase("sort by text column (model)", [&] { list->SortByColumn(3, true); });
    // The order checks and the event pumping sit outside Phase, so they add nothing to the sort
    // times.
    const bool textSorted = IsSorted(*list, 3, true);
    bench::Pump();
    Phase("sort by date column", [&] { list->SortByColumn(6, true); });
    const bool dateSorted = IsSorted(*list, 6, true);
    bench::Pump();
    Phase("sort by date column, descending", [&] { list->SortByColumn(6, false); });
    const bool dateSortedDown = IsSorted(*list, 6, false);
    Phase("sort by barcode column (16 digits)", [&] { list->SortByColumn(2, true); });
    const bool barcodeSorted = IsSorted(*list, 2, true);
    std::printf("orders checked: text %s, date %s, date descending %s, barcode %s\n",
                textSorted ? "ok" : "WRONG", dateSorted ? "ok" : "WRONG",
                dateSortedDown ? "ok" : "WRONG", barcodeSorted ? "ok" : "WRONG");
    std::printf("selected rows after the sorts: %d\n", list->GetRowCount(RS_SELECTED));

    // Destroy on a frame is deferred, so the following Pump lets the frame actually go before the
    // app is shut down and wx is cleaned up.
    frame->Destroy();
    bench::Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    // Returns 0 only when every phase stayed under 1 s, bench::g_wxOk holds and all four orders
    // checked out; otherwise 2, while a failed start-up returned 1.
    return g_ok && bench::g_wxOk && textSorted && dateSorted && dateSortedDown && barcodeSorted ? 0
                                                                                                : 2;
}
