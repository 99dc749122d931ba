// CLogView on a real window under Xvfb: the rows of log.txt, the form, the
// refresh rule, clearing and exporting. Prompts are answered by handlers.
#include "cp936.h"

#include "app/prompts.h"
#include "app/toolkit/gui_button.h"
#include "app/toolkit/gui_draw_layer.h"
#include "oplog/log_view.h"
#include "oplog/oplog.h"
#include "tests/common/files.h"
#include "tests/common/wx_test_main.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

namespace fs = std::filesystem;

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
    std::string text = contents;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// The message field of a log line.
std::string MessageOf(const std::string& line) {
    return line.substr(line.find('|', line.find('|') + 1) + 1);
}

struct Row {
    int image;
    std::string time;
    std::string content;
    ColorRef back;

    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.image << ", \"" << row.time << "\", \"" << row.content.substr(0, 40)
               << "\" (" << row.content.size() << " bytes), 0x" << std::hex << row.back << std::dec
               << "}";
}

class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        m_dir = fs::temp_directory_path() /
                ("log_view_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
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
        wx_test::ResetAssertions();
    }

    void TearDown() override {
        EXPECT_TRUE(wx_test::Assertions().empty())
            << "wx assertion: " << wx_test::Assertions().front();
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
        fs::last_write_time(LogPath(), m_base + std::chrono::seconds(second));
    }

    void WriteLogFile(const std::string& bytes) {
        test_files::WriteFile(LogPath(), bytes);
        SetModified(0);
    }

    void MakeView() {
        m_frame = new wxFrame(nullptr, wxID_ANY, "CLogView", wxPoint(0, 0), wxSize(900, 600));
        m_view = new CLogView(m_frame);
        m_frame->Show();
        m_view->OnInitialUpdate();
        Pump();
    }

    CGridListCtrl& List() const { return *m_view->GetList(); }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int row = 0; row < List().GetRowCount(RS_ALL); ++row) {
            const GridRowRecord* record = List().GetRowRecord(row);
            ColorRef back = 0x12345678;
            if (record) {
                back = record->colors.backColors.at(0);
                for (ColorRef cell : record->colors.backColors)
                    EXPECT_EQ(cell, back) << "row " << row << " is not coloured whole";
            }
            EXPECT_EQ(List().GetItemText(row, 0), wxString()) << "row " << row;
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
        wxTimerEvent tick(m_view->GetRefreshTimer());
        m_view->ProcessWindowEvent(tick);
    }

    // A real mouse click on the middle of a button, through the X server.
    void Click(wxWindow* button) {
        m_frame->Raise();
        for (int i = 0; i < 5; ++i) {
            wxMilliSleep(10);
            Pump();
        }
        wxUIActionSimulator input;
        const wxRect rect = button->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        input.MouseClick();
        for (int i = 0; i < 20; ++i) {
            wxMilliSleep(10);
            Pump();
        }
    }

    fs::path m_dir;
    const fs::file_time_type m_base = std::chrono::floor<std::chrono::seconds>(
        fs::file_time_type::clock::now() - std::chrono::hours(2));
    wxFrame* m_frame = nullptr;
    CLogView* m_view = nullptr;
    std::vector<std::string> m_told;
    std::vector<prompts::FileRequest> m_fileRequests;
    wxString m_chosen;
};

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kLightGreen = 0xF0FFF0;
constexpr ColorRef kLightYellow = 0xB4FFFF;
constexpr ColorRef kLightRed = 0xDCDCFF;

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
    } columns[] = {{"", 20}, {"时间", 220}, {"内容", 900}};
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

    EXPECT_TRUE(m_view->GetRefreshTimer().IsRunning());
    EXPECT_EQ(m_view->GetRefreshTimer().GetId(), LOG_REFRESH_TIMER);
    EXPECT_EQ(LOG_REFRESH_TIMER, 10000);
    EXPECT_EQ(m_view->GetRefreshTimer().GetInterval(), 5000);
}

TEST_F(LogViewTest, LoadScrollsToTheLastRow) {
    std::string file;
    for (int i = 0; i < 300; ++i)
        file += "1|t|line " + std::to_string(i) + "\r\n";
    WriteLogFile(file);
    MakeView();
    ASSERT_EQ(List().GetRowCount(RS_ALL), 300);
    EXPECT_GT(List().GetTopItem(), 0);
    EXPECT_GE(List().GetTopItem() + List().GetCountPerPage(), 300);
}

TEST_F(LogViewTest, ClearLeavesExactlyTheClearedLine) {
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
    EXPECT_EQ(ReadFile(LogPath()).substr(0, 2), "1|");
    EXPECT_EQ(MessageOf(LastLine(ReadFile(LogPath()))), Cp936("清空日志"));
}

TEST_F(LogViewTest, FileIsReadAgainOnlyWhenItChanged) {
    WriteLogFile("1|t|b\r\n1|t|c\r\n1|t|a\r\n");
    MakeView();
    ASSERT_EQ(Contents(), (std::vector<std::string>{"b", "c", "a"}));

    const struct {
        const char* what;
        const char* appended; // added to the file before the tick
        int modified;         // the file's modification second afterwards
        std::vector<std::string> contents;
    } steps[] = {
        // Unchanged: not read again, so the operator's sort stays.
        {"unchanged", "", 0, {"a", "b", "c"}},
        // A line written within the second of the last load still shows.
        {"a line more, same second", "1|t|0\r\n", 0, {"b", "c", "a", "0"}},
        {"same contents, another second", "", 1, {"b", "c", "a", "0"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        List().SortByColumn(2, true);
        std::ofstream(LogPath(), std::ios::binary | std::ios::app) << step.appended;
        SetModified(step.modified);
        Tick();
        EXPECT_EQ(Contents(), step.contents);
        EXPECT_TRUE(m_view->GetRefreshTimer().IsRunning());
    }
}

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
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "before the export");
    MakeView();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.target == "/dev/full" && !fs::exists(c.target))
            continue;
        m_told.clear();
        m_fileRequests.clear();
        m_chosen = wxString::FromUTF8(c.target.string());

        m_view->OnExportLog();

        const std::string log = ReadFile(LogPath());
        ASSERT_EQ(m_fileRequests.size(), 1u);
        EXPECT_EQ(MessageOf(LastLine(log)), Cp936("导出日志列表到文件[" + c.target.string() + "]"));
        if (c.copied) {
            EXPECT_EQ(ReadFile(c.target), log);
        }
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

    m_chosen.clear();
    Click(m_view->GetExportButton());
    ASSERT_EQ(m_fileRequests.size(), 1u);
    const prompts::FileRequest& request = m_fileRequests[0];
    EXPECT_EQ(request.parent, m_view);
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.initialName, "log.txt");
    EXPECT_EQ(request.filter.utf8_string(), "日志文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||");
    EXPECT_EQ(request.extension, "txt");
    EXPECT_EQ(ReadFile(LogPath()), before) << "a cancelled export writes no line";
    EXPECT_TRUE(m_told.empty());
}

} // namespace
