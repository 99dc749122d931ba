// CLogView on a real window under Xvfb: the rows of log.txt, the form, the
// refresh rule, the place kept while the log grows, reading behind the
// window, clearing and exporting. Prompts are answered by handlers.
#include "cp936.h"

#include "ui/prompts/prompts.h"
#include "ui/toolkit/gui_button.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "oplog/log_loader.h"
#include "oplog/log_view.h"
#include "oplog/oplog.h"
#include "tests/common/files.h"
#include "tests/common/wx_test_main.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

namespace fs = std::filesystem;

// Three rounds of yield, pending events and idle handling, so that an event posted by a handler in
// one round is handled before the test looks at the window.
void Pump() {
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

using test_files::ReadFile;

// The last line of a log file's contents, without its CR LF.
std::string LastLine(const std::string& contents) {
    // Trailing CR and LF bytes go first, so a file ending in "\r\n" gives its last written line
    // rather than an empty one; with no LF left the whole text is returned. For example,
    // "a\r\nb\r\n" gives "b".
    std::string text = contents;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// The message field of a log line.
std::string MessageOf(const std::string& line) {
    // Takes everything after the second '|', so a message holding '|' itself stays whole:
    // "1|t|a|b" gives "a|b". The line must contain at least two separators.
    return line.substr(line.find('|', line.find('|') + 1) + 1);
}

// One list row as the tests compare it: the icon index of column 0, the texts of columns 1 and 2
// as UTF-8, and the background colour that every cell of the row must share.
struct Row {
    int image;
    std::string time;
    std::string content;
    ColorRef back;

    // The defaulted equality compares all four fields, so EXPECT_EQ on whole vectors of rows
    // catches a difference in any of them.
    bool operator==(const Row&) const = default;
};

// Only the first 40 bytes of the content are printed, plus its length, so that a failing
// comparison of the 5000-byte messages stays readable; the colour is printed in hex and the stream
// is put back to decimal afterwards.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.image << ", \"" << row.time << "\", \"" << row.content.substr(0, 40)
               << "\" (" << row.content.size() << " bytes), 0x" << std::hex << row.back << std::dec
               << "}";
}

// Each test gets a fresh temporary directory as the log directory, an ask handler that records the
// text and answers Ok, and a file handler that records the request and answers with m_chosen.
class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id plus a counter that grows with each test keeps the directory apart from
        // other test processes and from earlier tests of this run.
        static int counter = 0;
        m_dir = fs::temp_directory_path() /
                ("log_view_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The log path follows an open file until it is closed (see the writer tests), so the log
        // is closed before the new directory is set.
        CloseLog();
        SetLogDirectory(m_dir.string());
        prompts::SetAskHandler([this](const prompts::Request& request) {
            m_told.push_back(request.text.utf8_string());
            return prompts::Answer::Ok;
        });
        prompts::SetFileHandler([this](const prompts::FileRequest& request) {
            m_fileRequests.push_back(request);
            return m_chosen;
        });
        // Cleared here so that TearDown only sees wx assertions raised during this test.
        wx_test::ResetAssertions();
    }

    void TearDown() override {
        // The streamed message, and so front(), is only evaluated when the expectation fails, that
        // is when the list is not empty.
        EXPECT_TRUE(wx_test::Assertions().empty())
            << "wx assertion: " << wx_test::Assertions().front();
        // Destroying the frame also takes the view with it; m_view is cleared as well, and Pump
        // lets the delayed destruction run before the log is closed and the handlers are removed.
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        m_view = nullptr;
        Pump();
        CloseLog();
        prompts::SetAskHandler({});
        prompts::SetFileHandler({});
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path LogPath() const { return m_dir / "log.txt"; }

    // Sets the log file's modification time to `second` seconds after a fixed
    // moment in the past, so that the test decides which changes count.
    void SetModified(int second) {
        // m_base lies two hours back on a whole second, so each `second` gives a distinct
        // whole-second time that is never in the future.
        fs::last_write_time(LogPath(), m_base + std::chrono::seconds(second));
    }

    void WriteLogFile(const std::string& bytes) {
        test_files::WriteFile(LogPath(), bytes);
        // Every file written this way starts at modification second 0, the time that later
        // SetModified calls are compared against.
        SetModified(0);
    }

    // With `wait`, returns once the file is read.
    void MakeView(bool wait = true) {
        // The view is shown before OnInitialUpdate is called by hand; the call starts reading the
        // log, and with wait false the test can watch the view while it is still reading.
        m_frame = new wxFrame(nullptr, wxID_ANY, "CLogView", wxPoint(0, 0), wxSize(900, 600));
        m_view = new CLogView(m_frame);
        m_frame->Show();
        m_view->OnInitialUpdate();
        if (wait)
            WaitLoaded();
    }

    // Lets the events run until the view has read the file.
    void WaitLoaded() {
        // Two milliseconds of sleep between pumps give the background reading time to run while
        // the view's events are still handled.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_view->IsLoading() && std::chrono::steady_clock::now() < deadline) {
            wxMilliSleep(2);
            Pump();
        }
        // An ASSERT in this helper only returns from the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_FALSE(m_view->IsLoading()) << "the log was not read within a minute";
        Pump();
    }

    void Append(const std::string& bytes) {
        // Binary append writes the bytes unchanged at the end and sets no particular time; callers
        // set the modification second themselves when it matters.
        std::ofstream(LogPath(), std::ios::binary | std::ios::app) << bytes;
    }

    CGridListCtrl& List() const { return *m_view->GetList(); }

    // Walks every row (RS_ALL); also checks that column 0 holds no text, since the level shows
    // there only as an icon.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int row = 0; row < List().GetRowCount(RS_ALL); ++row) {
            const GridRowRecord* record = List().GetRowRecord(row);
            // Marker for a row without a record; it equals none of the k colours below, so such a
            // row fails any comparison with an expected row.
            ColorRef back = 0x12345678;
            if (record) {
                back = record->colors.backColors.at(0);
                for (ColorRef cell : record->colors.backColors)
                    EXPECT_EQ(cell, back) << "row " << row << " is not coloured whole";
            }
            EXPECT_EQ(List().GetItemText(row, 0), wxString()) << "row " << row;
            // Icon from column 0, time from column 1, message from column 2, in the order of the
            // Row fields.
            rows.push_back({List().GetCellImage(row, 0), List().GetItemText(row, 1).utf8_string(),
                            List().GetItemText(row, 2).utf8_string(), back});
        }
        return rows;
    }

    std::vector<std::string> Contents() const {
        std::vector<std::string> texts;
        for (const Row& row : Rows())
            texts.push_back(row.content);
        return texts;
    }

    void Tick() {
        // A timer event carrying the view's refresh timer is handed straight to the view, so a
        // refresh runs now instead of after the 5000 ms interval; WaitLoaded then lets any reading
        // it started finish.
        wxTimerEvent tick(m_view->GetRefreshTimer());
        m_view->ProcessWindowEvent(tick);
        WaitLoaded();
    }

    // A real mouse click on the middle of a button, through the X server.
    void Click(wxWindow* button) { ClickAt(button->GetScreenRect()); }

    // A real mouse click on the middle of a screen rectangle.
    void ClickAt(const wxRect& rect) {
        // Raising the frame and pumping for about 50 ms gives the X server time to put the window
        // in front before the pointer moves; the 200 ms afterwards let the press and release
        // arrive.
        m_frame->Raise();
        for (int i = 0; i < 5; ++i) {
            wxMilliSleep(10);
            Pump();
        }
        wxUIActionSimulator input;
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        input.MouseClick();
        for (int i = 0; i < 20; ++i) {
            wxMilliSleep(10);
            Pump();
        }
    }

    // A real click on a row's time cell.
    void ClickRow(int row) {
        wxRect cell;
        // The rectangle is in the list's client coordinates; it is turned into screen coordinates
        // because the simulator moves the real pointer.
        ASSERT_TRUE(List().GetSubItemRect(row, 1, cell, wxLIST_RECT_BOUNDS));
        ClickAt(wxRect(List().ClientToScreen(cell.GetPosition()), cell.GetSize()));
    }

    // A real click on a column heading, well after any click before it, so
    // that two clicks are not taken for a double click.
    void ClickHeading(int col) {
        wxMilliSleep(800);
        wxWindow* header = nullptr;
        // The header is taken as the list's child that is not its list area; if there were several
        // such children, the last one would be used.
        for (wxWindow* child : List().GetChildren()) {
            if (child != List().GetListArea())
                header = child;
        }
        ASSERT_NE(header, nullptr) << "no header window";
        int x = 0;
        // x is the sum of the widths of the columns before `col`; with the widths 28 and 220,
        // column 2's heading starts at 248.
        for (int c = 0; c < col; ++c)
            x += List().GetColumnWidth(c);
        const wxPoint corner = header->ClientToScreen(wxPoint(x, 0));
        ClickAt(wxRect(corner, wxSize(List().GetColumnWidth(col), header->GetClientSize().y)));
    }

    std::vector<std::string> SelectedContents() const {
        std::vector<std::string> texts;
        // GetNextItem starting from -1 returns each selected row in turn and -1 after the last
        // one.
        for (long row = -1;
             (row = List().GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            texts.push_back(List().GetItemText(row, 2).utf8_string());
        return texts;
    }

    std::string TopContent() const {
        return List().GetItemText(List().GetTopItem(), 2).utf8_string();
    }

    bool ShowsLastRow() const {
        // True once the rows from the top item onward fill a page past the last row; for example,
        // top 280 with 20 rows per page in a list of 300.
        return List().GetTopItem() + List().GetCountPerPage() >= List().GetRowCount(RS_ALL);
    }

    fs::path m_dir;
    const fs::file_time_type m_base = std::chrono::floor<std::chrono::seconds>(
        fs::file_time_type::clock::now() - std::chrono::hours(2));
    wxFrame* m_frame = nullptr;
    CLogView* m_view = nullptr;
    std::vector<std::string> m_told;
    std::vector<prompts::FileRequest> m_fileRequests;
    // An empty answer stands for a cancelled file prompt, as the export button test uses it.
    wxString m_chosen;
};

// ColorRef keeps red in its low byte: the pixel check in LevelIconsShowWhole reads kLightRed as
// red FF, green DC and blue DC.
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kLightGreen = 0xF0FFF0;
constexpr ColorRef kLightYellow = 0xB4FFFF;
constexpr ColorRef kLightRed = 0xDCDCFF;

// The cases show that a level above 3 or below 0 takes icon 3 and light red, that a level without
// digits counts as 0, that a line with fewer than two '|' gives no row, and that a third '|' ends
// the message.
TEST_F(LogViewTest, EachLineBecomesARowWithItsLevelIconAndColour) {
    const std::string longMessage(5000, 'x');
    const struct {
        std::string line;       // code page 936 bytes
        std::optional<Row> row; // UTF-8 texts as shown
    } cases[] = {
        {"1|" + Cp936("2010年05月07日 14:03:09|程序启动"),
         Row{1, "2010年05月07日 14:03:09", "程序启动", kLightGreen}},
        {"0|t0|zero", Row{0, "t0", "zero", kWhite}},
        {"2|t2|two", Row{2, "t2", "two", kLightYellow}},
        {"3|t3|three", Row{3, "t3", "three", kLightRed}},
        {"7|t7|seven", Row{3, "t7", "seven", kLightRed}},
        {"-2|t-2|minus two", Row{3, "t-2", "minus two", kLightRed}},
        {"abc|tx|no digits", Row{0, "tx", "no digits", kWhite}},
        {"1|only two fields", std::nullopt},
        {"", std::nullopt},
        {"1|tb|before|after", Row{1, "tb", "before", kLightGreen}},
        // 亅 is 81 7C: its second byte is no separator.
        {"1|td|a" + Cp936("亅") + "b|c", Row{1, "td", "a亅b", kLightGreen}},
        {"1|tl|" + longMessage, Row{1, "tl", longMessage, kLightGreen}},
        // A byte that is not code page 936 shows as its escape character.
        {"1|tu|bad\xFF", Row{1, "tu", "bad\xF4\x8F\xBF\xBF", kLightGreen}},
    };
    std::string file;
    std::vector<Row> expected;
    // The lines go into one file joined with CR LF, and only cases with a row add to the expected
    // list, which keeps their file order.
    for (const auto& c : cases) {
        file += c.line + "\r\n";
        if (c.row)
            expected.push_back(*c.row);
    }
    WriteLogFile(file);
    MakeView();
    EXPECT_EQ(Rows(), expected);
}

TEST_F(LogViewTest, FormControlsStylesAndColumns) {
    WriteLogFile("1|t|m\r\n");
    MakeView();
    // The client size is set after the view exists, so the checks below test the layout done on
    // resize rather than at creation.
    m_frame->SetClientSize(800, 500);
    Pump();
    ASSERT_EQ(m_view->GetClientSize(), wxSize(800, 500));

    CGuiButton* clear = m_view->GetClearButton();
    CGuiButton* exportButton = m_view->GetExportButton();
    EXPECT_EQ(clear->GetId(), 1035);
    EXPECT_EQ(exportButton->GetId(), 1036);
    EXPECT_EQ(List().GetId(), 1037);
    EXPECT_EQ(clear->GetLabel().utf8_string(), "清空");
    EXPECT_EQ(exportButton->GetLabel().utf8_string(), "导出");

    // Template sizes; the buttons in a row 5 pixels above the bottom, 5 apart,
    // the list filling the rest with a margin of 2.
    const wxSize buttonSize = m_view->ConvertDialogToPixels(wxSize(50, 14));
    EXPECT_EQ(clear->GetSize(), buttonSize);
    EXPECT_EQ(exportButton->GetSize(), buttonSize);
    const int h = buttonSize.GetHeight();
    EXPECT_EQ(clear->GetPosition(), wxPoint(5, 500 - h - 5));
    EXPECT_EQ(exportButton->GetPosition(), wxPoint(5 + buttonSize.GetWidth() + 5, 500 - h - 5));
    // The list starts at (2, 2) and is 500 - h - 12 high, so it ends at 490 - h, five pixels above
    // the buttons' top edge at 495 - h.
    EXPECT_EQ(List().GetRect(), wxRect(2, 2, 800 - 4, 500 - h - 12));

    EXPECT_EQ(m_view->GetBackgroundColour(),
              ColourOf(GuiDrawLayer::GetRGBColorFace(kStyleOffice2003)));

    EXPECT_EQ(List().GetStyle() & (kLvsSingleSel | kLvsShowSelAlways | kWsBorder),
              kLvsSingleSel | kLvsShowSelAlways | kWsBorder);
    EXPECT_EQ(List().GetStyle() & kLvsTypeMask, kLvsReport);
    EXPECT_EQ(List().GetExtendedStyle(), 0x861u | kExStyleAlwaysSet);
    EXPECT_TRUE(List().IsHeaderSortEnabled());
    EXPECT_FALSE(List().IsCellEditingEnabled());

    ASSERT_EQ(List().GetColumnCount(), 3);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"", 28}, {"时间", 220}, {"内容", 900}};
    for (int col = 0; col < 3; ++col) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(List().GetColumn(col, item));
        EXPECT_EQ(item.GetText().utf8_string(), columns[col].heading);
        EXPECT_EQ(item.GetWidth(), columns[col].width);
        EXPECT_EQ(item.GetAlign(), wxLIST_FORMAT_LEFT);
    }

    wxImageList* images = List().GetImageList();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 4);
    EXPECT_EQ(images->GetSize(), wxSize(16, 16));
    for (int i = 0; i < images->GetImageCount(); ++i)
        EXPECT_TRUE(images->GetBitmap(i).IsOk()) << "icon " << i;

    // The refresh timer is running once loading is done; its id is LOG_REFRESH_TIMER, 10000, and
    // it fires every 5000 ms.
    EXPECT_TRUE(m_view->GetRefreshTimer().IsRunning());
    EXPECT_EQ(m_view->GetRefreshTimer().GetId(), LOG_REFRESH_TIMER);
    EXPECT_EQ(LOG_REFRESH_TIMER, 10000);
    EXPECT_EQ(m_view->GetRefreshTimer().GetInterval(), 5000);
}

TEST_F(LogViewTest, LoadScrollsToTheLastRow) {
    std::string file;
    // 300 rows are more than one page at this size, so a top item above 0 shows that the view
    // scrolled down after loading.
    for (int i = 0; i < 300; ++i)
        file += "1|t|line " + std::to_string(i) + "\r\n";
    WriteLogFile(file);
    MakeView();
    ASSERT_EQ(List().GetRowCount(RS_ALL), 300);
    EXPECT_GT(List().GetTopItem(), 0);
    EXPECT_GE(List().GetTopItem() + List().GetCountPerPage(), 300);
}

TEST_F(LogViewTest, ClearLeavesExactlyTheClearedLine) {
    // The lines are written through the log writer itself, so that the Clear button acts on a log
    // the program has open.
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "one");
    WriteLog(2, "two");
    WriteLog(1, "three");
    SetModified(0);
    MakeView();
    ASSERT_EQ(List().GetRowCount(RS_ALL), 3);

    Click(m_view->GetClearButton());
    EXPECT_TRUE(m_told.empty()) << "clearing asks nothing";
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].content, "清空日志");
    EXPECT_EQ(Rows()[0].image, 1);
    // The file starting with "1|" and its last line holding the cleared message together show that
    // the cleared line is the only line left.
    EXPECT_EQ(ReadFile(LogPath()).substr(0, 2), "1|");
    EXPECT_EQ(MessageOf(LastLine(ReadFile(LogPath()))), Cp936("清空日志"));
}

TEST_F(LogViewTest, FileIsReadAgainOnlyWhenItChanged) {
    // The view first shows the lines in file order; each step below sorts by content before its
    // tick, so a reload that dropped the sort would show up as file order.
    WriteLogFile("1|t|b\r\n1|t|c\r\n1|t|a\r\n");
    MakeView();
    ASSERT_EQ(Contents(), (std::vector<std::string>{"b", "c", "a"}));

    const struct {
        const char* what;
        const char* appended; // added to the file before the tick
        int modified;         // the file's modification second afterwards
        std::vector<std::string> contents;
    } steps[] = {
        // Unchanged: not read again.
        {"unchanged", "", 0, {"a", "b", "c"}},
        // A line written within the second of the last load still shows, in
        // the order of the sort.
        {"a line more, same second", "1|t|0\r\n", 0, {"0", "a", "b", "c"}},
        {"same contents, another second", "", 1, {"0", "a", "b", "c"}},
    };
    // The steps also show that a file grown within the same modification second is still read
    // again, and that a new second with unchanged contents leaves the rows as they were.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        List().SortByColumn(2, true);
        std::ofstream(LogPath(), std::ios::binary | std::ios::app) << step.appended;
        SetModified(step.modified);
        Tick();
        EXPECT_EQ(Contents(), step.contents);
        // A tick must not stop the refresh timer, whether or not the file was read again.
        EXPECT_TRUE(m_view->GetRefreshTimer().IsRunning());
    }
}

// With no log file the list starts empty; after the file is removed again, the next tick leaves
// the rows it showed in place.
TEST_F(LogViewTest, MissingFileKeepsTheListUntilItAppears) {
    MakeView();
    EXPECT_EQ(List().GetRowCount(RS_ALL), 0);
    WriteLogFile("1|t|now here\r\n");
    Tick();
    EXPECT_EQ(Contents(), (std::vector<std::string>{"now here"}));
    fs::remove(LogPath());
    Tick();
    EXPECT_EQ(Contents(), (std::vector<std::string>{"now here"}));
}

TEST_F(LogViewTest, ExportCopiesTheLogFileOrSaysItFailed) {
    const fs::path readOnlyParent = m_dir / "no such folder";
    const struct {
        const char* what;
        fs::path target;
        bool copied; // the target holds the whole log afterwards
        bool failed; // "导出日志失败！" was shown
    } cases[] = {
        {"another file", m_dir / "export.txt", true, false},
        {"differs only in letter case", m_dir / "LOG.txt", true, false},
        {"Chinese name", m_dir / "日志备份.txt", true, false},
        {"percent signs are no format", m_dir / "100%s%n.txt", true, false},
        {"the log itself", LogPath(), false, false},
        {"the log under another spelling", m_dir / "." / "log.txt", false, false},
        {"a full disk", "/dev/full", false, true},
        {"a folder that does not exist", readOnlyParent / "log.txt", false, true},
        {"a folder", m_dir, false, true},
    };
    // The log is open through the writer, so the view can add its export line to the same file.
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "before the export");
    MakeView();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The full-disk case is skipped on systems without /dev/full.
        if (c.target == "/dev/full" && !fs::exists(c.target))
            continue;
        m_told.clear();
        m_fileRequests.clear();
        m_chosen = wxString::FromUTF8(c.target.string());

        // The export is started directly, and the file prompt is answered by the handler with
        // m_chosen.
        m_view->OnExportLog();

        const std::string log = ReadFile(LogPath());
        ASSERT_EQ(m_fileRequests.size(), 1u);
        // Every case, including failures and the log itself as target, ends the log with a line
        // naming the target path as given.
        EXPECT_EQ(MessageOf(LastLine(log)), Cp936("导出日志列表到文件[" + c.target.string() + "]"));
        if (c.copied) {
            // The copy equals the log as read afterwards, including the export line, so that line
            // is written before the file is copied.
            EXPECT_EQ(ReadFile(c.target), log);
        }
        // Exporting onto the log's own path, under any spelling, must leave its earlier lines in
        // the file.
        EXPECT_NE(log.find("before the export"), std::string::npos) << "the log lost its lines";
        if (c.failed) {
            EXPECT_EQ(m_told, (std::vector<std::string>{"导出日志失败！"}));
        } else {
            EXPECT_TRUE(m_told.empty());
        }
    }
}

TEST_F(LogViewTest, ExportButtonAsksForASaveFileAndCancelDoesNothing) {
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "only line");
    MakeView();
    const std::string before = ReadFile(LogPath());

    // An empty chosen name makes the file handler answer as a cancelled prompt.
    m_chosen.clear();
    Click(m_view->GetExportButton());
    ASSERT_EQ(m_fileRequests.size(), 1u);
    const prompts::FileRequest& request = m_fileRequests[0];
    EXPECT_EQ(request.parent, m_view);
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.initialName, "log.txt");
    // The filter is one string of description and pattern pairs separated by '|' and ended by
    // "||".
    EXPECT_EQ(request.filter.utf8_string(), "日志文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||");
    EXPECT_EQ(request.extension, "txt");
    EXPECT_EQ(ReadFile(LogPath()), before) << "a cancelled export writes no line";
    EXPECT_TRUE(m_told.empty());
}

TEST_F(LogViewTest, SelectionAndScrollPositionStayWhenTheLogGrows) {
    std::string file;
    for (int i = 0; i < 300; ++i)
        file += "1|t|line " + std::to_string(i) + "\r\n";
    WriteLogFile(file);
    MakeView();
    ASSERT_TRUE(ShowsLastRow());

    // Scrolled up, a row chosen with the mouse.
    List().EnsureVisible(0);
    List().EnsureVisible(100);
    Pump();
    ClickRow(100);
    ASSERT_EQ(SelectedContents(), (std::vector<std::string>{"line 100"}));
    // The content of the top row is remembered, so the check after the tick shows whether the view
    // scrolled.
    const std::string top = TopContent();

    Append("1|t|new 0\r\n1|t|new 1\r\n");
    SetModified(1);
    Tick();
    ASSERT_EQ(List().GetRowCount(RS_ALL), 302);
    EXPECT_EQ(SelectedContents(), (std::vector<std::string>{"line 100"}));
    EXPECT_EQ(TopContent(), top) << "a view scrolled away from the end stays where it is";
    EXPECT_FALSE(ShowsLastRow());

    // At the end, the view follows new lines.
    List().EnsureVisible(301);
    Pump();
    Append("1|t|new 2\r\n");
    SetModified(2);
    Tick();
    ASSERT_EQ(List().GetRowCount(RS_ALL), 303);
    EXPECT_TRUE(ShowsLastRow());
    EXPECT_EQ(SelectedContents(), (std::vector<std::string>{"line 100"}));
}

TEST_F(LogViewTest, HeadingSortStaysInForceForNewLines) {
    // Letters past f: no text here reads as a hexadecimal number.
    WriteLogFile("1|t|m\r\n1|t|p\r\n1|t|k\r\n");
    MakeView();
    const struct {
        const char* what;
        bool clickHeading; // a real click on the heading "内容" first
        const char* appended;
        std::vector<std::string> contents;
        bool ascending;
    } steps[] = {
        {"ascending", true, "1|t|n\r\n1|t|h\r\n", {"h", "k", "m", "n", "p"}, true},
        // "k", chosen with the mouse, moves down as lines go above it.
        {"descending", true, "1|t|mm\r\n", {"p", "n", "mm", "m", "k", "h"}, false},
        {"equal to a row", false, "1|t|n\r\n", {"p", "n", "n", "mm", "m", "k", "h"}, false},
    };
    int second = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.clickHeading)
            ClickHeading(2);
        Append(step.appended);
        // Each step gets a new modification second, so every tick reads the file again.
        SetModified(++second);
        Tick();
        EXPECT_EQ(Contents(), step.contents);
        EXPECT_EQ(List().GetSortColumn(), 2);
        EXPECT_EQ(List().IsSortAscending(), step.ascending);
        // After the first step the ascending list is h, k, m, n, p, so row 1 is "k"; that
        // selection must follow "k" through the later sorts and reloads.
        if (second == 1)
            ClickRow(1);
        EXPECT_EQ(SelectedContents(), (std::vector<std::string>{"k"}));
    }
}

TEST_F(LogViewTest, OnlyNewWholeLinesAreReadWhileTheFileOnlyGrows) {
    // The first line is long: the view knows the file by its first 4 KiB.
    const std::string first = "1|t|" + std::string(5000, 'x') + "\r\n";
    WriteLogFile(first + "1|t|one\r\n1|t|two\r\n");
    MakeView();
    // Drops the long first row, so that each step's expectation lists only the short lines.
    auto contentsAfterFirst = [&] {
        std::vector<std::string> texts = Contents();
        if (!texts.empty() && texts.front() == std::string(5000, 'x'))
            texts.erase(texts.begin());
        return texts;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> contents;
    } steps[] = {
        {"a line without its end yet", [&] { Append("1|t|thr"); }, {"one", "two"}},
        {"its end", [&] { Append("ee\r\n"); }, {"one", "two", "three"}},
        // Bytes already read are not read again: "two" stays as it was.
        {"grown, with an earlier byte changed",
         [&] {
             std::string bytes = ReadFile(LogPath());
             // The changed byte lies past the first 5000 bytes, outside the 4 KiB by which the
             // view knows the file, so the file still counts as grown and only its new bytes are
             // read.
             bytes[bytes.find("two") + 2] = 'X';
             test_files::WriteFile(LogPath(), bytes + "1|t|four\r\n");
         },
         {"one", "two", "three", "four"}},
        {"another start, longer: read whole",
         [&] { test_files::WriteFile(LogPath(), "1|u|other\r\n" + std::string(100, 'x') + "\n"); },
         {"other"}},
        {"shorter: read whole",
         [&] { test_files::WriteFile(LogPath(), "1|u|short\r\n"); },
         {"short"}},
    };
    int second = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        SetModified(++second);
        Tick();
        EXPECT_EQ(contentsAfterFirst(), step.contents);
    }
}

// A log of 2.6 MiB, more than the newest part read first.
std::string BigLog(int lines) {
    std::string log;
    for (int i = 0; i < lines; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%d|t|line %06d\r\n", i % 4, i);
        log += line;
    }
    return log;
}

TEST_F(LogViewTest, BigLogIsReadBehindTheWindowNewestLinesFirst) {
    constexpr int kLines = 150000;
    WriteLogFile(BigLog(kLines));

    // The loader alone: the newest lines come first, then the older ones in
    // file order, each batch above all batches of newer lines.
    LogLoader loader(LogPath().string(), 0, 0, [] {});
    while (!loader.Finished())
        wxMilliSleep(5);
    std::vector<LogLoader::Batch> batches;
    // Takes batches until TakeBatch returns none.
    while (std::optional<LogLoader::Batch> batch = loader.TakeBatch())
        batches.push_back(std::move(*batch));
    ASSERT_GE(batches.size(), 2u);
    EXPECT_FALSE(batches[0].older);
    EXPECT_EQ(batches[0].rows.back().Text(2), "line 149999");
    // The older batches in the order they came, followed by the first batch, must rebuild the file
    // order exactly; every 997th line is checked.
    std::vector<std::string> order;
    for (std::size_t b = 1; b < batches.size(); ++b) {
        EXPECT_TRUE(batches[b].older);
        for (const GridRow& row : batches[b].rows)
            order.emplace_back(row.Text(2));
    }
    for (const GridRow& row : batches[0].rows)
        order.emplace_back(row.Text(2));
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; i += 997) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "line %06d", i);
        ASSERT_EQ(order[static_cast<std::size_t>(i)], expected);
    }
    EXPECT_FALSE(loader.Failed());
    // After whole lines, End is the offset after the last line end, here the whole file size.
    EXPECT_EQ(loader.End(), fs::file_size(LogPath()));

    // The view returns at once and says that it is reading.
    MakeView(false);
    EXPECT_TRUE(m_view->IsLoading());
    EXPECT_TRUE(m_view->GetProgressText()->IsShown());
    // rfind with a start of 0 only matches at the beginning, so this checks that the label starts
    // with the reading message.
    EXPECT_EQ(m_view->GetProgressText()->GetLabel().utf8_string().rfind("正在读取日志", 0), 0u);
    WaitLoaded();
    ASSERT_EQ(List().GetRowCount(RS_ALL), kLines);
    EXPECT_EQ(List().GetItemText(0, 2).utf8_string(), "line 000000");
    EXPECT_EQ(List().GetItemText(kLines - 1, 2).utf8_string(), "line 149999");
    // Row 149998 holds the line with index 149998, whose level is 149998 % 4 = 2, so it shows icon
    // 2.
    EXPECT_EQ(List().GetCellImage(kLines - 2, 0), 2);
    EXPECT_TRUE(ShowsLastRow());
    EXPECT_FALSE(m_view->GetProgressText()->IsShown());
}

TEST_F(LogViewTest, LoaderReadsOnlyWholeLinesAndTellsAFailure) {
    const struct {
        const char* what;
        std::string file; // none: no file at all
        std::uint64_t from;
        std::vector<std::string> contents;
        std::uint64_t end;
        bool failed;
    } cases[] = {
        {"whole lines", "1|t|a\r\n1|t|b\n", 0, {"a", "b"}, 13, false},
        {"from a line start", "1|t|a\r\n1|t|b\n", 7, {"b"}, 13, false},
        {"a last line without its end", "1|t|a\r\n1|t|b", 0, {"a"}, 7, false},
        {"no file", "", 0, {}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first, so that the case with an empty file string has no file at all.
        fs::remove(LogPath());
        if (!c.file.empty())
            WriteLogFile(c.file);
        LogLoader loader(LogPath().string(), c.from, 0, [] {});
        while (!loader.Finished())
            wxMilliSleep(1);
        std::vector<std::string> contents;
        while (std::optional<LogLoader::Batch> batch = loader.TakeBatch()) {
            for (const GridRow& row : batch->rows)
                contents.emplace_back(row.Text(2));
        }
        EXPECT_EQ(contents, c.contents);
        EXPECT_EQ(loader.End(), c.end);
        EXPECT_EQ(loader.Failed(), c.failed);
    }
}

TEST_F(LogViewTest, ClearingOrClosingDuringALoadMixesNothingAndEnds) {
    WriteLogFile(BigLog(150000));
    ASSERT_EQ(OpenLog(), 0);

    MakeView(false);
    ASSERT_TRUE(m_view->IsLoading());
    // Clearing while the big log is still being read must leave only the cleared line, with none
    // of the 150000 lines that were being read.
    m_view->OnClearLog();
    WaitLoaded();
    EXPECT_EQ(Contents(), (std::vector<std::string>{"清空日志"}));

    // Closed while reading: the window goes, the reading stops.
    m_frame->Destroy();
    // m_frame is cleared so that TearDown does not destroy the frame a second time; m_view is
    // replaced by the next MakeView.
    m_frame = nullptr;
    Pump();
    WriteLogFile(BigLog(150000));
    MakeView(false);
    ASSERT_TRUE(m_view->IsLoading());
    // Destroying the frame while reading is still going on must end without a wx assertion and
    // without touching the destroyed view; TearDown checks the assertions.
    m_frame->Destroy();
    m_frame = nullptr;
    m_view = nullptr;
    Pump();
}

TEST_F(LogViewTest, LevelIconsShowWhole) {
    // Row 1 holds the level 3 line, so its icon cell has the light red background and shows image
    // 3.
    WriteLogFile("0|t|zero\r\n3|t|three\r\n1|t|one\r\n");
    MakeView();
    m_frame->Raise();
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(10);
        Pump();
    }
    wxRect cell;
    ASSERT_TRUE(List().GetSubItemRect(1, 0, cell, wxLIST_RECT_BOUNDS));
    const wxPoint origin = List().ClientToScreen(cell.GetPosition());
    // The icon cell is copied from the screen into a 24-bit bitmap, so the check looks at what was
    // really drawn.
    wxBitmap shot(cell.width, cell.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        ASSERT_TRUE(memory.Blit(0, 0, cell.width, cell.height, &screen, origin.x, origin.y));
    }
    const wxImage image = shot.ConvertToImage();

    // The widest run of the icon: columns holding a pixel far from the row's
    // light red, away from the cell's edges where the grid lines are.
    auto iconWidth = [](const wxImage& picture, int left, int right, auto isIcon) {
        int first = -1;
        int last = -1;
        for (int x = left; x < right; ++x) {
            // Rows 0 and 1 and the last two rows are skipped, as are the last two columns of the
            // cell, because the grid lines are drawn there.
            for (int y = 2; y < picture.GetHeight() - 2; ++y) {
                if (isIcon(picture, x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return first < 0 ? 0 : last - first + 1;
    };
    const int shown = iconWidth(image, 0, cell.width - 2, [](const wxImage& p, int x, int y) {
        // A pixel counts as icon when its red, green and blue differ from light red by more than
        // 60 in total.
        return std::abs(p.GetRed(x, y) - 0xFF) + std::abs(p.GetGreen(x, y) - 0xDC) +
                   std::abs(p.GetBlue(x, y) - 0xDC) >
               60;
    });
    const wxImage icon = List().GetImageList()->GetBitmap(3).ConvertToImage();
    const int drawn = iconWidth(icon, 0, icon.GetWidth(), [](const wxImage& p, int x, int y) {
        // In the image list's own icon, pixels with alpha above 128 count; without an alpha
        // channel every pixel counts.
        return !p.HasAlpha() || p.GetAlpha(x, y) > 128;
    });
    // Requiring more than 12 drawn columns keeps a blank or nearly empty icon from passing the
    // comparison trivially.
    ASSERT_GT(drawn, 12);
    EXPECT_GE(shown, drawn) << "the icon is cut";
}

} // namespace
