// The toolkit and the shell's own views in a small frame under Xvfb: the
// caption bar with two status tools, the navigation column beside an empty
// pane. Mouse and keys go through the X server (XTest) as an operator's would.
#include "app/about_dlg.h"
#include "app/about_view.h"
#include "app/nav_view.h"
#include "ui/toolkit/gui_cap_out_bar.h"
#include "ui/toolkit/gui_command.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_folder.h"
#include "ui/toolkit/gui_frame_wnd.h"
#include "ui/toolkit/gui_mini_splitter.h"
#include "ui/toolkit/gui_mini_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Builds the wxString from the UTF-8 bytes explicitly, so captions compare equal whatever narrow
// encoding the locale would otherwise assume.
wxString U8(const char* text) {
    return wxString::FromUTF8(text);
}

// Gives the toolkit time to catch up. Each round sleeps 10 ms so the X server can deliver events,
// then yields, dispatches pending events and runs idle handlers. The default of 10 rounds waits at
// least 100 ms, and Pump(20) waits at least 200 ms.
void Pump(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        wxMilliSleep(10);
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// What the X server shows in `area` (screen coordinates). Read with Xlib:
// wx's screen DC on GTK 3 may hand back an earlier picture.
wxImage ScreenImage(const wxRect& area) {
    // Starts as a black image of the requested size, so the caller still gets that size when the
    // display cannot be opened or the grab fails.
    wxImage image(area.width, area.height);
    // Opens its own connection to the display named by DISPLAY and closes it before returning.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    // Reads from the root window, so the picture holds whatever lies over the area, not only the
    // test's own windows.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                             unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (shot) {
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                // Takes red, green and blue from bits 16–23, 8–15 and 0–7. For example, pixel
                // 0x3366CC gives (0x33, 0x66, 0xCC).
                image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        }
        // Frees the XImage together with its pixel data. The wxImage already holds a copy of every
        // pixel.
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

// The colour on screen at a point of `window` (client coordinates).
wxColour ScreenColour(wxWindow* window, const wxPoint& point) {
    // Grabs a 1×1 area at the point's screen position and reads its only pixel.
    const wxImage pixel = ScreenImage(wxRect(window->ClientToScreen(point), wxSize(1, 1)));
    return wxColour(pixel.GetRed(0, 0), pixel.GetGreen(0, 0), pixel.GetBlue(0, 0));
}

// Saves what `window` shows on the screen as `<dir>/<name>.png`.
void SaveShot(wxWindow* window, const char* dir, const wxString& name) {
    const double scale = window->GetContentScaleFactor(); // screen pixels a logical one
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    // ClientToScreen and GetClientSize work in logical units, and multiplying by the scale gives X
    // server pixels. For example, origin (10, 20) and size 800×560 at scale 2 become the area (20,
    // 40, 1600, 1120).
    const wxRect area(int(origin.x * scale), int(origin.y * scale), int(size.x * scale),
                      int(size.y * scale));
    // The file is written even when the grab failed, and it is then black.
    ScreenImage(area).SaveFile(wxString::Format("%s/%s.png", dir, name), wxBITMAP_TYPE_PNG);
}

// Each test gets a fresh 800×560 frame. It holds the caption bar with its splitter and two mini
// tools, and a client splitter with the navigation column on the left and a panel with one button
// on the right. m_commands collects every menu command that reaches the frame.
class ToolkitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the shared static style before any window exists, so each test starts in the Office
        // 2003 look whatever an earlier test left behind.
        GuiDrawLayer::m_Style = kStyleOffice2003;
        m_frame = new CGuiFrameWnd(nullptr, wxID_ANY, "Quillon", wxPoint(0, 0), wxSize(800, 560));
        // Records the id of each wxEVT_MENU reaching the frame. Tests clear the list before the
        // action they check and then compare the whole list, so an extra or duplicate command
        // fails.
        m_frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { m_commands.push_back(e.GetId()); });
        // A fatal assertion here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_bar->Create(0x50000000, m_frame, 32801, 32));
        ASSERT_TRUE(m_bar->SetSplitter(m_splitter));
        // The connection tool goes on the splitter's left side and the device tool on its right.
        // The status test relies on this when it checks that the connection tool ends before the
        // device tool begins.
        ASSERT_TRUE(m_splitter->AddMiniToolLeft(m_connection));
        ASSERT_TRUE(m_splitter->AddMiniToolRight(m_device));
        for (CGuiMiniTool* tool : {m_connection, m_device}) {
            ASSERT_TRUE(tool->SetImageList(131, 16, 11, 0xFF));
            tool->SetColorCaption(0xFF0000);
            tool->SetColor(GuiDrawLayer::GetRGBColorBTNHigh());
        }
        m_connection->SetCaption(U8("连接状态："), 0);
        // The first argument is the image index: 1 here and -1 for the device's buttons. The
        // status test reads both back.
        m_connection->AddButton(1, 32795, nullptr, U8("未连接"), U8("电子锁解锁器连接状态"));
        // AutoSize runs after the buttons are added, so the width it computes covers the caption
        // and every button text.
        m_connection->AutoSize();
        m_device->SetCaption(U8("电池电量："), 0);
        m_device->AddButton(-1, 32798, nullptr, U8(" 未知"), U8("电子锁解锁器的电池电量"));
        m_device->AddButton(-1, 32821, nullptr, U8(" "), U8("电子锁解锁器的软件版本"));
        m_device->AutoSize();

        auto* client = new wxSplitterWindow(m_frame, wxID_ANY);
        ASSERT_TRUE(m_nav->Create(client));
        auto* work = new wxPanel(client);
        m_workButton = new wxButton(work, wxID_ANY, "OK", wxPoint(20, 20));
        // The column starts CGOut::kInitialWidth pixels wide, measured from the left edge.
        client->SplitVertically(m_nav, work, CGOut::kInitialWidth);
        m_frame->RecalcLayout();
        // Show, Raise and Pump(20) let the frame be mapped and painted before any XTest input or
        // screen grab.
        m_frame->Show();
        m_frame->Raise();
        Pump(20);
    }

    void TearDown() override {
        // Destroy only schedules the deletion. The Pump lets wx delete the frame and its children
        // before the next test builds its own.
        m_frame->Destroy();
        Pump();
    }

    // Moves the real pointer first and pumps, so the window sees the motion before the press. The
    // point is in the window's client coordinates.
    void ClickAt(wxWindow* window, const wxPoint& point) {
        wxUIActionSimulator input;
        input.MouseMove(window->ClientToScreen(point));
        Pump();
        input.MouseClick();
        Pump();
    }

    CGuiFrameWnd* m_frame = nullptr;
    GuiCapOutBar* m_bar = new GuiCapOutBar;
    CGuiMiniSplitter* m_splitter = new CGuiMiniSplitter;
    CGuiMiniTool* m_connection = new CGuiMiniTool;
    CGuiMiniTool* m_device = new CGuiMiniTool;
    CGOut* m_nav = new CGOut;
    wxButton* m_workButton = nullptr; // in the right-hand pane
    std::vector<int> m_commands;
};

TEST_F(ToolkitFixture, NavigationItemsSendTheirCommandsToTheFrame) {
    CGuiOutLook& items = m_nav->m_wndOutlook;
    ASSERT_EQ(m_nav->GetFolder()->GetFolderCaption(0), U8("系统"));
    const struct {
        int commandId;
        const char* caption;
        int image;
    } expected[] = {{32784, "连接解锁器", 2},
                    {32786, "管理电子锁", 6},
                    {32787, "查看操作日志", 3},
                    {32790, "联系信息", 7},
                    {32791, "历史记录", 8}};
    // Checks the count first, so the loop over the five expected entries cannot ask for an item
    // the column lacks.
    ASSERT_EQ(items.GetItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items.GetItemCaption(i), U8(expected[i].caption));
        EXPECT_EQ(items.GetItemImage(i), expected[i].image);
        // Cleared before each click, so the expected list holds only this item's command.
        m_commands.clear();
        const wxRect rect = items.GetItemRect(i);
        // An item outside the client area could not be clicked through the X server, so the test
        // stops here instead of reporting a missing command.
        ASSERT_TRUE(items.GetClientRect().Contains(rect)) << "item outside the column";
        // Clicks the item's centre. For example, rect (0, 40, 150, 32) is clicked at (75, 56).
        ClickAt(&items, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        EXPECT_EQ(m_commands, std::vector<int>{expected[i].commandId});
    }
    // A click beside the items chooses nothing.
    m_commands.clear();
    // Halfway across and three pixels above the bottom edge, a point the 560-pixel frame leaves
    // below the fifth item.
    ClickAt(&items, wxPoint(items.GetClientSize().x / 2, items.GetClientSize().y - 3));
    EXPECT_TRUE(m_commands.empty());
}

TEST_F(ToolkitFixture, TabReachesTheColumnAndKeysChooseItems) {
    CGuiOutLook& items = m_nav->m_wndOutlook;
    ClickAt(m_workButton, wxPoint(5, 5)); // the focus in the right-hand pane
    ASSERT_TRUE(m_workButton->HasFocus());
    // The caption bar's menu button first, then the column.
    wxUIActionSimulator().Char(WXK_TAB);
    Pump();
    EXPECT_TRUE(m_bar->GetMenuButton()->HasFocus());
    wxUIActionSimulator().Char(WXK_TAB);
    Pump();
    // Focus lands on the first item's own window rather than on the column, so each item is a
    // separate focus target.
    ASSERT_TRUE(items.GetItemWindow(0)->HasFocus());
    EXPECT_EQ(items.GetFocusItem(), 0);
    m_commands.clear();
    wxUIActionSimulator input;
    // Two Downs move focus from item 0 to item 2, and Return chooses it (32787). Up then goes back
    // to item 1, and Space chooses that one (32786).
    input.Char(WXK_DOWN);
    input.Char(WXK_DOWN);
    input.Char(WXK_RETURN);
    Pump();
    input.Char(WXK_UP);
    input.Char(WXK_SPACE);
    Pump();
    EXPECT_EQ(m_commands, (std::vector<int>{32787, 32786}));
    // The focus moved from item to item (a screen reader follows it), and
    // Tab leaves the column as one stop.
    EXPECT_TRUE(items.GetItemWindow(1)->HasFocus());
    input.Char(WXK_TAB);
    Pump();
    // IsDescendant covers every item window, so the check fails if Tab only moved focus on to the
    // next item.
    EXPECT_FALSE(items.IsDescendant(wxWindow::FindFocus()));
}

// A column shorter than its items scrolls: the wheel and the keyboard bring
// the last item into view, and a click there chooses it.
TEST_F(ToolkitFixture, AShortColumnScrollsToEveryItem) {
    CGuiOutLook& items = m_nav->m_wndOutlook;
    // At 200 pixels high the five items no longer fit. The next assertion proves this from the
    // item rects instead of assuming item heights.
    m_frame->SetSize(800, 200);
    Pump(20);
    const int last = items.GetItemCount() - 1;
    ASSERT_GT(items.GetItemRect(last).GetBottom(), items.GetClientSize().y)
        << "the column is not short";
    // The click gives the column keyboard focus so that End reaches it. It also chooses item 0,
    // which is why m_commands is cleared before the final click.
    ClickAt(&items, items.GetItemRect(0).GetPosition() + wxPoint(5, 5));
    wxUIActionSimulator().Char(WXK_END);
    Pump(20);
    // Read after scrolling, in client coordinates, so the containment check and the click both use
    // the scrolled position.
    const wxRect shown = items.GetItemRect(last);
    EXPECT_TRUE(wxRect(items.GetClientSize()).Contains(shown))
        << "the last item at " << shown.y << ".." << shown.GetBottom() << " of "
        << items.GetClientSize().y;
    m_commands.clear();
    ClickAt(&items, shown.GetPosition() + wxPoint(shown.width / 2, shown.height / 2));
    EXPECT_EQ(m_commands, std::vector<int>{items.GetItemCommand(last)});
}

TEST_F(ToolkitFixture, StatusButtonChangesAndAutoSizeWidensTheTool) {
    CGuiToolButton* connection = m_connection->GetButton(32795);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetCaption(), U8("未连接"));
    EXPECT_EQ(connection->GetImageIndex(), 1);
    // An image index of -1 means the device's buttons carry no image.
    EXPECT_EQ(m_device->GetButton(32798)->GetImageIndex(), -1);
    // Lookup is per tool: the device's id 32798 is not found in the connection tool.
    EXPECT_EQ(m_connection->GetButton(32798), nullptr);
    // The width before the longer caption, compared with the width after AutoSize runs again.
    const int narrow = m_connection->GetSize().x;

    connection->SetCaption(U8("已连接，通信串口：COM3"));
    // Index 0 of the image list set up in SetUp; GetImageIndex must then report 0.
    connection->SethIcon(m_connection->GetImagIcon(0));
    connection->SetToolTip(U8("已连接"));
    m_connection->AutoSize();
    Pump();
    EXPECT_EQ(connection->GetImageIndex(), 0);
    EXPECT_GT(m_connection->GetSize().x, narrow);
    // The whole caption fits inside the tool, and the tools do not overlap.
    EXPECT_LE(connection->GetRect().GetRight(), m_connection->GetClientSize().x);
    EXPECT_GE(connection->GetSize().x, connection->GetTextExtent(connection->GetCaption()).x);
    EXPECT_LT(m_connection->GetRect().GetRight(), m_device->GetRect().GetLeft());
    EXPECT_EQ(connection->GetToolTipText(), U8("已连接"));
}

TEST_F(ToolkitFixture, StyleDisplRepaintsInTheOtherLook) {
    CGuiOutLook& items = m_nav->m_wndOutlook;
    // The same empty spot below the items as in the first test, where only the column's face
    // colour shows.
    const wxPoint empty(items.GetClientSize().x / 2, items.GetClientSize().y - 3);
    // The top row, two pixels in from the right, where the caption's top colour is expected.
    const wxPoint barTop(m_bar->GetClientSize().x - 2, 0);
    // XP first, then 2003, so the second round proves that switching back also repaints.
    for (int style : {kStyleOfficeXP, kStyleOffice2003}) {
        SCOPED_TRACE(style);
        // The static style and each StyleDispl call are changed together. The checks read real
        // screen pixels, so they pass only after the windows have repainted.
        GuiDrawLayer::m_Style = style;
        m_frame->StyleDispl(style);
        m_bar->StyleDispl(style);
        m_nav->GetFolder()->StyleDispl(style);
        Pump();
        EXPECT_EQ(ScreenColour(&items, empty), ColourOf(LookOf(style).face));
        EXPECT_EQ(ScreenColour(m_bar, barTop), ColourOf(LookOf(style).captionTop));
        const wxMenu* menu = m_bar->GetMenuButton()->GetMenu();
        // The check mark follows the style: the XP item when the style is XP, the 2003 item
        // otherwise.
        EXPECT_TRUE(menu->IsChecked(MenuItemOfCommand(style == kStyleOfficeXP
                                                          ? GuiCapOutBar::kCmdViewOfficeXP
                                                          : GuiCapOutBar::kCmdViewOffice2003)));
    }
    // If the two faces were equal, the colour checks above could pass without any repaint.
    EXPECT_NE(LookOf(kStyleOfficeXP).face, LookOf(kStyleOffice2003).face);
    EXPECT_NE(
        m_bar->GetMenuButton()->GetMenu()->FindItem(MenuItemOfCommand(GuiCapOutBar::kCmdAppAbout)),
        nullptr);
}

TEST_F(ToolkitFixture, MenuButtonOffersTheLooksAndAbout) {
    CGuiToolButton* menuButton = m_bar->GetMenuButton();
    ASSERT_NE(menuButton, nullptr);
    // Keys for the popup menu once it is open: the second item, "Office &XP".
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        wxUIActionSimulator input;
        input.Char(WXK_DOWN);
        input.Char(WXK_DOWN);
        input.Char(WXK_RETURN);
    });
    keys.StartOnce(400);
    ClickAt(menuButton,
            wxPoint(menuButton->GetClientSize().x / 2, menuButton->GetClientSize().y / 2));
    // Gives the chosen menu item time to reach the frame as a wxEVT_MENU event.
    Pump(20);
    EXPECT_EQ(m_commands, std::vector<int>{GuiCapOutBar::kCmdViewOfficeXP});
}

TEST_F(ToolkitFixture, ContactViewKeepsTheOffice2003FaceInEitherLook) {
    // XP is set before the view is created, so matching the 2003 face shows that the view ignores
    // the current style.
    GuiDrawLayer::m_Style = kStyleOfficeXP;
    auto* view = new CAboutView(m_frame);
    view->OnInitialUpdate();
    const wxColour face = ColourOf(GuiDrawLayer::GetRGBColorFace(kStyleOffice2003));
    EXPECT_EQ(view->GetBackgroundColour(), face);
    EXPECT_EQ(view->GetBackgroundBrush().GetColour(), face);
    EXPECT_EQ(view->GetContactText()->GetBackgroundColour(), face);
    // Five paragraphs, one empty line between each two.
    const wxArrayString lines = wxSplit(CAboutView::ContactText(), '\n');
    // Five paragraphs and four blank separators make nine lines. Odd indices 1, 3, 5 and 7 must be
    // blank after trimming, and even indices must not.
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(wxString(lines[i]).Trim().empty(), i % 2 == 1) << i;
    view->Destroy();
}

// Not a test: with QUILLON_TOOLKIT_SHOTS=<dir> set, saves pictures of the
// frame in both looks for a person to look at.
TEST_F(ToolkitFixture, Screenshots) {
    const char* dir = std::getenv("QUILLON_TOOLKIT_SHOTS");
    if (!dir)
        GTEST_SKIP() << "QUILLON_TOOLKIT_SHOTS not set";
    m_connection->GetButton(32795)->SetCaption(U8("已连接，通信串口：COM3"));
    m_connection->GetButton(32795)->SethIcon(m_connection->GetImagIcon(0));
    m_connection->AutoSize();
    m_device->GetButton(32798)->SetCaption(U8("85%"));
    m_device->GetButton(32821)->SetCaption(U8("   软件版本号: V2.1"));
    m_device->AutoSize();
    // 2003 first, then XP, each saved as toolkit_<style number>.png.
    for (int style : {kStyleOffice2003, kStyleOfficeXP}) {
        m_frame->StyleDispl(style);
        m_bar->StyleDispl(style);
        m_connection->StyleDispl(style);
        m_device->StyleDispl(style);
        m_nav->GetFolder()->StyleDispl(style);
        const wxRect item = m_nav->m_wndOutlook.GetItemRect(1);
        // The pointer rests on the second item, so each shot shows its hover look.
        wxUIActionSimulator().MouseMove(
            m_nav->m_wndOutlook.ClientToScreen(item.GetPosition() + wxPoint(5, 5)));
        Pump(20);
        SaveShot(m_frame, dir, wxString::Format("toolkit_%d", style));
    }
    auto* contact = new CAboutView(m_frame);
    contact->OnInitialUpdate();
    // Sized to the frame's client area, so the shot shows the view filling the frame.
    contact->SetSize(m_frame->GetClientSize());
    Pump(20);
    SaveShot(contact, dir, "contact_view");
    contact->Destroy();
    CAboutDlg about(m_frame);
    about.Show();
    Pump(20);
    SaveShot(&about, dir, "about_dlg");
}

} // namespace
