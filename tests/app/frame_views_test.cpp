// The frame's client area, view switching, looks, caption and closing.
#include "frame_harness.h"

#include "app/about_view.h"
#include "app/nav_view.h"
#include "app/quillon_doc.h"
#include "ui/toolkit/gui_cap_out_bar.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_folder.h"
#include "ui/toolkit/gui_mini_tool.h"
#include "history/history_keeper.h"
#include "history/history_view.h"
#include "oplog/log_view.h"
#include "records/record_view.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <functional>

#include <wx/docview.h>
#include <wx/uiaction.h>
#include <wx/splitter.h>
#include <wx/weakref.h>

namespace {

class ViewTest : public FrameFixture {
protected:
    // Returns null when the current content view has another class, so tests use it both to fetch
    // a view and to check which view is shown.
    template <class View> View* Content() const {
        return dynamic_cast<View*>(m_frame->GetContentView());
    }
};

TEST_F(ViewTest, ClientAreaIsNavigationLeftAndRecordViewRight) {
    MakeFrame();
    wxSplitterWindow* splitter = m_frame->GetClientSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetWindow1(), m_frame->GetNavigationView());
    // The sash starts at the navigation bar's initial width.
    EXPECT_EQ(splitter->GetSashPosition(), CGOut::kInitialWidth);
    EXPECT_NE(Content<CVaultixView>(), nullptr);
    // The first folder of the navigation bar is selected at start.
    EXPECT_EQ(m_frame->GetNavigationView()->GetFolder()->GetCurFolder(), 0);
}

// Un-maximized or dragged small, the window keeps every control of the
// record view whole (it used to shrink to 2 x 1 pixels).
TEST_F(ViewTest, TheWindowNeverShrinksBelowWhatTheRecordViewNeeds) {
    MakeFrame();
    EXPECT_GE(m_frame->GetMinClientSize().y, 400);
    // Asks for 2 x 1; the wait below ends only once the frame's minimum size has enlarged the
    // window again.
    m_frame->SetSize(2, 1);
    PumpUntil([this] { return m_frame->GetSize().x > 2; }, 2000);
    auto* view = Content<CVaultixView>();
    ASSERT_NE(view, nullptr);
    // A rect built from a size starts at 0,0, the same origin as the children's positions.
    const wxRect inside(view->GetClientSize());
    for (wxWindow* child : view->GetChildren()) {
        const wxRect rect = child->GetRect();
        EXPECT_TRUE(inside.Contains(rect) && rect.height > 0 && rect.width > 0)
            << ToU8(child->GetLabel()) << " at " << rect.x << "," << rect.y << " " << rect.width
            << "x" << rect.height << " in " << inside.width << "x" << inside.height;
    }
}

TEST_F(ViewTest, SwitchingReplacesTheViewOnlyWhenTheClassDiffers) {
    MakeFrame();
    // Each step: the command, whether a new view must replace the one shown.
    const struct {
        int command;
        bool replaces;
        const char* name;
    } steps[] = {
        {CGOut::kCmdShowLogView, true, "log"},
        {CGOut::kCmdShowLogView, false, "log again"},
        {CGOut::kCmdShowContactView, true, "contact"},
        {CGOut::kCmdShowContactView, false, "contact again"},
        {CGOut::kCmdShowLogView, true, "log after contact"},
        {CGOut::kCmdShowHistoryView, true, "history"},
        {CGOut::kCmdShowHistoryView, false, "history again"},
        {CGOut::kCmdShowRecordView, true, "records"},
        {CGOut::kCmdShowRecordView, false, "records again"},
    };
    for (const auto& step : steps) {
        // A weak reference becomes null when its window is destroyed, so a replaced view that was
        // only hidden would fail the check below.
        wxWeakRef<wxWindow> before = m_frame->GetContentView();
        Command(step.command);
        wxWindow* after = m_frame->GetContentView();
        ASSERT_NE(after, nullptr) << step.name;
        if (step.replaces) {
            EXPECT_NE(after, before.get()) << step.name;
            EXPECT_EQ(before.get(), nullptr) << step.name << ": the old view must be destroyed";
        } else {
            EXPECT_EQ(after, before.get()) << step.name;
        }
        // Every switch replaces only the right pane; the navigation view stays the splitter's
        // first window.
        EXPECT_EQ(m_frame->GetClientSplitter()->GetWindow1(), m_frame->GetNavigationView());
    }
    EXPECT_NE(Content<CVaultixView>(), nullptr);
}

// Ctrl and a digit choose a navigation item from anywhere in the window,
// also while the record list has the keyboard focus.
TEST_F(ViewTest, CtrlAndADigitChooseTheNavigationItems) {
    MakeFrame();
    auto* view = Content<CVaultixView>();
    ASSERT_NE(view, nullptr);
    // With the list focused, the test shows that it does not swallow the Ctrl+digit keys.
    view->GetRecordList()->SetFocus();
    Pump();
    const struct {
        char digit;
        std::function<bool()> shown;
    } steps[] = {
        {'3', [this] { return Content<CLogView>() != nullptr; }},
        {'4', [this] { return Content<CAboutView>() != nullptr; }},
        {'2', [this] { return Content<CVaultixView>() != nullptr; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.digit);
        // Real key events that pass through the display server; the frame sees them only after
        // events are pumped, hence the wait. Ctrl+3 gives the log view, Ctrl+4 the about view,
        // Ctrl+2 the records.
        wxUIActionSimulator().Char(step.digit, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil(step.shown, 3000));
    }
}

// 载入到列表 in the history view: the record view comes back, reads the
// unlocker, and shows the snapshot's records as unsaved rows.
TEST_F(ViewTest, LoadingASnapshotFromTheHistoryViewShowsItInTheRecordView) {
    // The database lives in the private directory, so TearDown deletes it; Close at the end ends
    // this test's use of it.
    history_keeper::Open(PortDir() + "/history.sqlite3");
    AddUnlocker(3);
    MakeFrame(); // the start-up connect reads the first group into the history
    Command(CGOut::kCmdShowHistoryView);
    auto* history = Content<CHistoryView>();
    ASSERT_NE(history, nullptr);
    // The start-up connect stores exactly one snapshot, tagged with the port and the simulator's
    // version.
    ASSERT_EQ(history->Listed().size(), 1u);
    EXPECT_EQ(history->Listed()[0].port, "COM3");
    EXPECT_EQ(history->Listed()[0].version, "V2.1");
    ASSERT_TRUE(history->Shown());
    const std::vector<records::LockRecord> kept = history->Shown()->records;
    ASSERT_FALSE(kept.empty());
    m_shown.clear();
    // Yes answers the question that the restore raises.
    m_questionAnswer = prompts::Answer::Yes; // what a write puts back: understood
    history->OnRestore();
    // The record view returns by way of queued events, hence the wait of up to 5 s.
    ASSERT_TRUE(PumpUntil([this] { return Content<CVaultixView>() != nullptr; }, 5000));
    Pump();
    auto* records = Content<CVaultixView>();
    EXPECT_TRUE(records->HasUnsavedChanges());
    EXPECT_EQ(records->GetRecords(), kept);
    history_keeper::Close();
}

TEST_F(ViewTest, AFailedConnectShowsTheRecordViewWhateverWasShown) {
    MakeFrame();
    // The contact command shows a CAboutView, as the next check shows.
    Command(CGOut::kCmdShowContactView);
    ASSERT_NE(Content<CAboutView>(), nullptr);
    m_shown.clear();
    // No unlocker was added, so this connect fails.
    Command(CGOut::kCmdConnectUnlocker);
    EXPECT_NE(Content<CVaultixView>(), nullptr);
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.front().text, "连接解锁器失败，请检查USB线是否接好！");
}

TEST_F(ViewTest, LooksSwitchFrameToolsCaptionBarAndFolderTogether) {
    MakeFrame();
    const auto lookOf = [this] {
        // The global drawing style, the frame's style and the caption bar's style must all change
        // together.
        return std::vector<int>{GuiDrawLayer::m_Style, m_frame->GetStyleDispl(),
                                m_frame->GetCaptionBar()->GetStyleDispl()};
    };
    EXPECT_EQ(lookOf(), std::vector<int>(3, kStyleOffice2003)) << "the look at creation";
    Command(GuiCapOutBar::kCmdViewOfficeXP);
    EXPECT_EQ(lookOf(), std::vector<int>(3, kStyleOfficeXP));
    Command(GuiCapOutBar::kCmdViewOffice2003);
    EXPECT_EQ(lookOf(), std::vector<int>(3, kStyleOffice2003));
}

TEST_F(ViewTest, CaptionIsTheDocumentTitleThenQuillon) {
    wxDocManager manager;
    // The template registers itself with the manager, which then owns it.
    new wxDocTemplate(&manager, "Outloo", "", "", "", "Quillon.Document", "Outloo Document",
                      CLASSINFO(CQuillonDoc), nullptr);
    // wxDOC_NEW makes an untitled document whose title CQuillonDoc provides.
    wxDocument* document = manager.CreateDocument(wxEmptyString, wxDOC_NEW);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(ToU8(document->GetTitle()),
              "禾朗电子锁管理程序 V1.6   ----  广东省禾朗暖通设备有限公司");

    MakeFrame();
    // The frame shows the document title followed by " - Quillon", the application name.
    m_frame->SetDocumentTitle(document->GetTitle());
    EXPECT_EQ(ToU8(m_frame->GetTitle()),
              "禾朗电子锁管理程序 V1.6   ----  广东省禾朗暖通设备有限公司 - Quillon");
    // Forces the document closed before the local manager goes out of scope.
    manager.CloseDocuments(true);
}

// Opening the log or the contact view destroys the record view and its list.
TEST_F(ViewTest, LeavingTheRecordViewWithUnsavedRecordsAsksFirst) {
    AddUnlocker(3);
    MakeFrame();
    CVaultixView* records = Content<CVaultixView>();
    ASSERT_NE(records, nullptr);
    // A manual entry adds an unsaved row, which makes leaving the view raise a question.
    records->OnManualEntry();
    for (const int command : {CGOut::kCmdShowLogView, CGOut::kCmdShowContactView}) {
        m_shown.clear();
        m_questionAnswer = prompts::Answer::No;
        Command(command);
        // Exactly one question for each attempt, with the confirmation caption.
        ASSERT_EQ(m_shown.size(), 1u) << command;
        EXPECT_EQ(m_shown.front().caption, "确认");
        // The same pointer means No kept the very view object, not a new copy.
        EXPECT_EQ(Content<CVaultixView>(), records) << "No keeps the view and its rows";
    }
    m_questionAnswer = prompts::Answer::Yes;
    Command(CGOut::kCmdShowLogView);
    EXPECT_NE(Content<CLogView>(), nullptr);
}

TEST_F(ViewTest, ClosingWithUnsavedRecordsAsksFirst) {
    AddUnlocker(3);
    MakeFrame();
    CVaultixView* records = Content<CVaultixView>();
    ASSERT_NE(records, nullptr);
    records->OnManualEntry();
    m_shown.clear();

    m_questionAnswer = prompts::Answer::No;
    // No vetoes the close, so the frame stays and no exit code is recorded.
    m_frame->Close();
    Pump();
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown.front().caption, "确认");
    EXPECT_TRUE(m_exitCodes.empty()) << "No keeps the window and the records";
    EXPECT_EQ(Content<CVaultixView>(), records);

    m_questionAnswer = prompts::Answer::Yes;
    // The frame destroys itself on this close; the weak reference observes that, and m_frame is
    // cleared so TearDown does not destroy it a second time.
    wxWeakRef<wxWindow> frame = m_frame;
    m_frame->Close();
    m_frame = nullptr;
    Pump();
    EXPECT_EQ(frame.get(), nullptr);
    // The exit function was called once, with code 0, and the fixture recorded it instead of
    // exiting.
    EXPECT_EQ(m_exitCodes, std::vector<int>{0});
}

} // namespace
