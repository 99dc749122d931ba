/*
 * Builds the fixture's window tree, fills and reads the list, and feeds it input. Input arrives in
 * one of two ways: handlers of the list area, header or editor are called directly with hand-built
 * mouse and key events, or real key presses go through the X server with wxUIActionSimulator. Make
 * runs first, from SetUp. It creates a frame, a panel that records every sorted and cell-edited
 * notification into m_notifications, and the list inside the panel. The input helpers and Make
 * call Pump so that deferred events and the list's idle-time layout finish before a test checks
 * anything. Notifications reads back the recorded list, filtered by message id.
 */
#include "tests/reportlist/gui_harness.h"

#include "tests/common/wx_test_main.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

// Eight column entries separated by semicolons. Only columns 2 and 5 give no fourth field, and
// those are the columns the edit tests can open.
const char* const kLockColumns =
    "序号, 50, 1, 0; 组号, 60, 1, 0; 外机条码号, 180, 0; 机型, 80, 1, 0; 锁状态, 80, 1, 0; "
    "授权码, 320, 0; 采集时间, 200, 1, 0; 采集方法, 100, 1, 0";

wxString U8(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
std::string ToU8(const wxString& text) {
    // length() counts the UTF-8 bytes without the terminator, so the std::string holds exactly the
    // encoded text.
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

ColorRef WindowColour() {
    const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    return MakeColorRef(c.Red(), c.Green(), c.Blue());
}

ColorRef WindowTextColour() {
    const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    return MakeColorRef(c.Red(), c.Green(), c.Blue());
}

wxColour ToWx(ColorRef colour) {
    return wxColour(static_cast<unsigned char>(ColorRefRed(colour)),
                    static_cast<unsigned char>(ColorRefGreen(colour)),
                    static_cast<unsigned char>(ColorRefBlue(colour)));
}

void Pump() {
    // Three rounds, because the handlers run in one round can queue further events or idle work
    // for the next.
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void GridFixture::Make(StyleBits style) {
    // A second Make, such as Make(kLvsSingleSel) after SetUp's Make(0), destroys the first frame.
    // Destruction is deferred, so it is pumped before the new frame is built.
    if (m_frame) {
        m_frame->Destroy();
        Pump();
    }
    // Notifications are cleared only here, so they accumulate across everything a test does after
    // its last Make.
    m_notifications.clear();
    m_frame = new wxFrame(nullptr, wxID_ANY, "CGridListCtrl", wxPoint(0, 0), wxSize(900, 600));
    m_parent = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(900, 600));
    auto record = [this](GridNotifyEvent& event) {
        m_notifications.push_back({event.GetMessageId(), event.GetWParam(), event.GetLParam()});
    };
    m_parent->Bind(EVT_GRID_SORTED, record);
    m_parent->Bind(EVT_GRID_CELLEDITED, record);
    m_list = new CGridListCtrl();
    const wxRect rect(0, 0, 880, 560);
    EXPECT_TRUE(m_list->CreateGrid(m_parent, 1004, &rect, style));
    m_frame->Show();
    Pump();
    // Assertions raised while the window is created are dropped. TearDown then sees only those
    // raised by the test itself.
    wx_test::ResetAssertions();
}

void GridFixture::TearDown() {
    // gtest streams the message only when the expectation fails, so front() is read only when the
    // list is not empty.
    EXPECT_TRUE(wx_test::Assertions().empty()) << "wx assertion: " << wx_test::Assertions().front();
    if (m_frame)
        m_frame->Destroy();
    m_frame = nullptr;
    m_list = nullptr;
    Pump();
    wx_test::ResetAssertions();
}

void GridFixture::Columns(const char* columnSpec) {
    m_list->SetColumnSpec(U8(columnSpec));
}

int GridFixture::AddRow(const std::vector<std::string>& cells) {
    // A row is always appended at the end. An empty vector still adds a row, with an empty first
    // cell.
    const int row = m_list->InsertRow(m_list->GetRowCount(RS_ALL),
                                      cells.empty() ? wxString() : U8(cells[0].c_str()), -1);
    for (size_t col = 1; col < cells.size(); ++col)
        m_list->SetCellText(row, static_cast<int>(col), U8(cells[col].c_str()));
    return row;
}

std::vector<std::string> GridFixture::ColumnTexts(int col) const {
    std::vector<std::string> texts;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        texts.push_back(Cell(row, col));
    return texts;
}

std::string GridFixture::Cell(int row, int col) const {
    return ToU8(m_list->GetItemText(row, col));
}

void GridFixture::Click(int row, int col, wxEventType type) {
    Pump();
    wxRect cell;
    ASSERT_TRUE(m_list->GetSubItemRect(row, col, cell, wxLIST_RECT_BOUNDS));
    wxWindow* area = m_list->GetListArea();
    // The same shift as in CellRect: the mouse event is delivered to the list area, so the point
    // must be in that area's coordinates.
    if (area != m_list)
        cell.Offset(-area->GetPosition());
    const wxPoint point(cell.x + cell.width / 2, cell.y + cell.height / 2);

    wxMouseEvent down(type);
    down.SetPosition(point);
    down.SetEventObject(area);
    down.SetId(area->GetId());
    // The button flags are set so that handlers which check LeftIsDown, RightIsDown or
    // MiddleIsDown see the button held.
    down.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    down.m_rightDown = type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK;
    down.m_middleDown = type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK;
    area->HandleWindowEvent(down);

    // A release is sent for every event type, matched to its button. A double-click is therefore
    // followed by a left release.
    wxEventType upType = wxEVT_LEFT_UP;
    if (down.m_rightDown)
        upType = wxEVT_RIGHT_UP;
    else if (down.m_middleDown)
        upType = wxEVT_MIDDLE_UP;
    wxMouseEvent up(upType);
    up.SetPosition(point);
    up.SetEventObject(area);
    up.SetId(area->GetId());
    area->HandleWindowEvent(up);
    Pump();
}

void GridFixture::ClickHeader(int col) {
    Pump();
    wxWindow* header = nullptr;
    // The header is taken to be the last child of the list that is not the list area.
    for (wxWindow* child : m_list->GetChildren()) {
        if (child != m_list->GetListArea())
            header = child;
    }
    ASSERT_NE(header, nullptr) << "no header window";
    int x = 0;
    // x sums the widths of the columns to the left, with no horizontal scroll. For two 100-pixel
    // columns and col 1, x is 100 and the click lands at 150.
    for (int c = 0; c < col; ++c)
        x += m_list->GetColumnWidth(c);
    const wxPoint point(x + m_list->GetColumnWidth(col) / 2, header->GetClientSize().y / 2);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(point);
    down.SetEventObject(header);
    down.m_leftDown = true;
    header->HandleWindowEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(point);
    up.SetEventObject(header);
    header->HandleWindowEvent(up);
    Pump();
}

bool GridFixture::PressKey(wxWindow* target, int keyCode) {
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = keyCode;
    hook.SetEventObject(target);
    hook.SetId(target->GetId());
    // A hook handler that handles the event without skipping it leaves IsNextEventAllowed false.
    // The key is then used up, and PressKey returns before any pump.
    if (target->HandleWindowEvent(hook) && !hook.IsNextEventAllowed())
        return true;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = keyCode;
    down.SetEventObject(target);
    if (!target->HandleWindowEvent(down)) {
        wxKeyEvent chr(wxEVT_CHAR);
        chr.m_keyCode = keyCode;
        // Only codes below WXK_START are characters; special keys such as arrows get a Unicode
        // value of 0.
        chr.m_uniChar = keyCode < WXK_START ? static_cast<wxChar>(keyCode) : 0;
        chr.SetEventObject(target);
        target->HandleWindowEvent(chr);
    }
    Pump();
    return false;
}

void GridFixture::TypeIntoEditor(const char* utf8) {
    ASSERT_NE(m_list->GetCellEditor(), nullptr);
    // SetValue replaces the text without any key events. Committing still needs a key, a click or
    // an API call.
    m_list->GetCellEditor()->SetValue(U8(utf8));
}

namespace {

// XTest events make a round trip through the X server: let them arrive and
// be dispatched.
void PumpRealInput() {
    // About 100 ms in total, in ten sleeps, each followed by a pump.
    for (int i = 0; i < 10; ++i) {
        wxMilliSleep(10);
        Pump();
    }
}

void ActivateFrame(wxFrame* frame) {
    // An already active frame is left alone, so the wait below is paid only when focus has to
    // move.
    if (frame->IsActive())
        return;
    frame->Raise();
    PumpRealInput();
}

} // namespace

void GridFixture::RealKey(int keyCode) {
    ActivateFrame(m_frame);
    wxUIActionSimulator input;
    input.Char(keyCode);
    PumpRealInput();
}

void GridFixture::RealText(const char* text) {
    ActivateFrame(m_frame);
    wxUIActionSimulator input;
    input.Text(text);
    PumpRealInput();
}

std::vector<Notification> GridFixture::Notifications(int message) const {
    std::vector<Notification> result;
    for (const Notification& n : m_notifications) {
        if (n.message == message)
            result.push_back(n);
    }
    return result;
}
