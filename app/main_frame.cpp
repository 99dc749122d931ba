#include "app/main_frame.h"

#include "app/about_dlg.h"
#include "app/about_view.h"
#include "app/nav_view.h"
#include "app/screenshot_mode.h"
#include "history/history_keeper.h"
#include "history/history_view.h"
#include "oplog/log_view.h"
#include "records/record_view.h"
#include "res/icons.h"
#include "team/team_link.h"
#include "text/cp936.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"
#include "ui/prompts/device_task.h"
#include "ui/prompts/prompts.h"
#include "ui/toolkit/gui_cap_out_bar.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/gui_folder.h"
#include "ui/toolkit/gui_mini_splitter.h"
#include "ui/toolkit/gui_mini_tool.h"
#include "ui/toolkit/gui_tool_button.h"
#include "ui/toolkit/ui_text.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/iconbndl.h>
#include <wx/splitter.h>
#include <wx/utils.h>

namespace {

// The caption bar and the client splitter take automatic window ids: wx
// window ids stop at 32767, below the Win32 ids 32801 and 0xE900.
// Win32 window style "visible and child", as the toolkit takes it.
constexpr long kVisibleChild = 0x50000000;
constexpr int kCaptionBarHeight = 32;
// The navigation column's folder captions and its five items (历史记录, the
// last, is cut below about 435 pixels of window height).
constexpr int kNavigationMinHeight = 465;
constexpr unsigned long kDockAnySide = 0xF000;
constexpr int kStatusImageList = 131;
constexpr int kStatusImageSize = 16;
constexpr int kStatusImageGrow = 11;
constexpr int kConnectedImage = 0;
constexpr int kNotConnectedImage = 1;
constexpr std::uint32_t kCaptionBlue = 0x00FF0000;
constexpr std::uint32_t kTransparentRed = 0x000000FF;
constexpr int kScreenshotTimer = 10003;
constexpr int kScreenshotDelayMs = 700; // lets the list paint its rows
constexpr int kTeamUploadWaitMs = 15000;

// Sizes of the fields the library fills; larger than it needs, and always
// NUL-terminated after the call.
constexpr int kPortFieldSize = 16;
constexpr int kBatteryFieldSize = 8;
constexpr int kVersionFieldSize = 16;

const unsigned int kStatusIndicators[] = {0, 59137, 59138, 59139};

using ui::Ui;

// Texts from the unlocker are code page 936 bytes; shown without losing any.
wxString FromDevice(const char* field) {
    return wxString::FromUTF8(text::Cp936ToUtf8Lossless(field));
}

void EndProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

CMainFrame::ExitFunction& TheExitFunction() {
    static CMainFrame::ExitFunction exit = EndProcess;
    return exit;
}

void ExitProcess(int exitCode) {
    if (TheExitFunction())
        TheExitFunction()(exitCode);
    else
        EndProcess(exitCode);
}

} // namespace

wxString BatteryText(const char* batteryField) {
    return wxString::FromUTF8(transfer::BatteryText(batteryField));
}

void CMainFrame::SetExitFunction(ExitFunction exit) {
    TheExitFunction() = exit ? std::move(exit) : ExitFunction(EndProcess);
}

CMainFrame::CMainFrame(const wxString& libraryDirectory)
    : CGuiFrameWnd(nullptr, wxID_ANY, "Quillon"), m_startupTimer(this, kStartupTimer),
      m_screenshotTimer(this, kScreenshotTimer), m_settleTimer(this, kSettleTimer),
      m_closePortTimer(this, kClosePortTimer), m_presenceTimer(this, kPresenceTimer) {
    if (!m_library.Load(libraryDirectory)) {
        prompts::Ask({nullptr, Ui("无法加载解锁器动态链接库文件，请重新安装！"), Ui("错误"),
                      prompts::Buttons::Ok, prompts::Icon::Error});
        ExitProcess(-1);
    }

    wxIconBundle icons;
    const wxBitmapBundle programIcon = LoadSvgIcon("program", wxSize(32, 32));
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icons.AddIcon(programIcon.GetIcon(wxSize(size, size)));
    SetIcons(icons);

    // The menu, tool and status bars exist for the framework's sake only: the
    // visible window is the caption bar over the split client area.
    InitMenu(128);
    InitToolBar(128);
    InitStatusBar(kStatusIndicators, 4);
    EnableDocking(kDockAnySide);

    // F1 the About box; Ctrl and a digit the navigation items, from anywhere.
    std::vector<wxAcceleratorEntry> keys{{wxACCEL_NORMAL, WXK_F1, GuiCapOutBar::kCmdAppAbout}};
    for (const CGOut::Item& item : CGOut::Items())
        keys.emplace_back(wxACCEL_CTRL, item.shortcutDigit, item.commandId);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));

    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
    const std::pair<int, void (CMainFrame::*)()> commands[] = {
        {CGOut::kCmdConnectUnlocker, &CMainFrame::OnConnectUnlocker},
        {CGOut::kCmdShowRecordView, &CMainFrame::OnShowRecordView},
        {CGOut::kCmdShowLogView, &CMainFrame::OnShowLogView},
        {CGOut::kCmdShowContactView, &CMainFrame::OnShowContactView},
        {CGOut::kCmdShowHistoryView, &CMainFrame::OnShowHistoryView},
        {GuiCapOutBar::kCmdViewOffice2003, &CMainFrame::OnViewOffice2003},
        {GuiCapOutBar::kCmdViewOfficeXP, &CMainFrame::OnViewOfficeXP},
        {GuiCapOutBar::kCmdAppAbout, &CMainFrame::OnAbout},
    };
    for (const auto& [id, handler] : commands)
        Bind(
            wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);

    CreateClient();
    // Without the caption bar the window still works, but has no status
    // tools, no look and no start-up connect.
    if (!CreateCaptionBar())
        return;
    SetTitle("Quillon");
    ApplyLook(kStyleOffice2003);
    m_startupTimer.StartOnce(kStartupDelayMs);
    // The watcher's thread posts to the window; what is still queued when
    // the window goes is dropped with it.
    m_portWatcher = std::make_unique<PortWatcher>(
        [this](PortWatcher::Change change, const std::string& port) {
            CallAfter([this, change, port] { OnPortsChanged(change, port); });
        },
        GetHandle());
    m_presenceTimer.Start(kPresenceCheckMs);
}

CMainFrame::~CMainFrame() {
    m_portWatcher.reset();
    StopTimers();
    m_library.Unload();
}

bool CMainFrame::CreateCaptionBar() {
    m_capBar = new GuiCapOutBar;
    if (!m_capBar->Create(kVisibleChild, this, wxID_ANY, kCaptionBarHeight))
        return false;
    m_miniSplitter = new CGuiMiniSplitter;
    if (!m_capBar->SetSplitter(m_miniSplitter))
        return false;

    m_toolConnection = new CGuiMiniTool;
    m_toolDevice = new CGuiMiniTool;
    if (!m_miniSplitter->AddMiniToolLeft(m_toolConnection) ||
        !m_miniSplitter->AddMiniToolRight(m_toolDevice))
        return false;
    for (CGuiMiniTool* tool : {m_toolConnection, m_toolDevice}) {
        tool->SetImageList(kStatusImageList, kStatusImageSize, kStatusImageGrow, kTransparentRed);
        tool->SetColorCaption(kCaptionBlue);
    }

    m_toolConnection->SetCaption(Ui("连接状态："), 0);
    m_toolConnection->AddButton(kNotConnectedImage, kIdConnectionButton, nullptr, Ui("未连接"),
                                Ui("电子锁解锁器连接状态"));
    m_toolConnection->AutoSize();

    m_toolDevice->SetCaption(Ui("电池电量："), 0);
    m_toolDevice->AddButton(-1, kIdBatteryButton, nullptr, Ui(" 未知"),
                            Ui("电子锁解锁器的电池电量"));
    m_toolDevice->AddButton(-1, kIdVersionButton, nullptr, Ui(" "), Ui("电子锁解锁器的软件版本"));
    m_toolDevice->AutoSize();

    m_toolConnection->RecalLayout();
    m_toolDevice->RecalLayout();
    m_miniSplitter->RecalLayout();

    m_miniSplitter->SetColor(GuiDrawLayer::GetRGBColorShadow(GuiDrawLayer::m_Style),
                             GuiDrawLayer::GetRGBColorBTNHigh());
    m_toolConnection->SetColor(GuiDrawLayer::GetRGBColorBTNHigh());
    m_toolDevice->SetColor(GuiDrawLayer::GetRGBColorBTNHigh());
    RecalcLayout();
    return true;
}

bool CMainFrame::CreateClient() {
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_LIVE_UPDATE | wxSP_NOBORDER);
    m_splitter->SetSashGravity(0.0); // the navigation column keeps its width
    m_splitter->SetMinimumPaneSize(20);

    m_navView = new CGOut;
    if (!m_navView->Create(m_splitter)) {
        m_navView->Destroy();
        m_navView = nullptr;
        return false;
    }
    auto* records = new CVaultixView(m_splitter);
    records->OnInitialUpdate();
    m_splitter->SplitVertically(m_navView, records, CGOut::kInitialWidth);
    // Never smaller than the record view needs (nor than the navigation
    // column's four items), unless the display itself is smaller.
    const wxSize recordsMin = records->ContentMinSize();
    wxSize minClient(CGOut::kInitialWidth + m_splitter->GetSashSize() + recordsMin.x,
                     kCaptionBarHeight + std::max(recordsMin.y, FromDIP(kNavigationMinHeight)));
    const wxRect display = wxDisplay(this).GetClientArea();
    minClient.DecTo(display.GetSize() - (GetSize() - GetClientSize()));
    SetMinClientSize(minClient);
    RecalcLayout();
    return true;
}

void CMainFrame::SetDocumentTitle(const wxString& documentTitle) {
    SetLabel(documentTitle + " - Quillon");
}

void CMainFrame::ShowMaximized() {
    // What un-maximizing gives: centred, four fifths of the display, never
    // below the minimum.
    const wxRect display = wxDisplay(this).GetClientArea();
    wxSize restored(display.width * 4 / 5, display.height * 4 / 5);
    restored.IncTo(GetMinSize());
    SetSize(restored);
    Centre();
    Maximize(true);
    Show(true);
    if (!ScreenshotPath().empty()) {
        // A display without a window manager (Xvfb) does not maximize.
        SetSize(wxDisplay(this).GetClientArea());
    }
    Update();
}

wxWindow* CMainFrame::GetContentView() const {
    if (m_splitter == nullptr || !m_splitter->IsSplit())
        return nullptr;
    return m_splitter->GetWindow2();
}

CGuiToolButton* CMainFrame::GetStatusButton(int commandId) const {
    for (CGuiMiniTool* tool : {m_toolConnection, m_toolDevice}) {
        if (tool == nullptr)
            continue;
        if (CGuiToolButton* button = tool->GetButton(commandId))
            return button;
    }
    return nullptr;
}

// --- connect -----------------------------------------------------------------

void CMainFrame::OnConnectUnlocker() {
    ConnectUnlocker(false);
}

void CMainFrame::ConnectUnlocker(bool automatic) {
    m_settleTimer.Stop();
    char port[kPortFieldSize] = {};
    char battery[kBatteryFieldSize] = {};
    const wxString searching = Ui("正在搜索解锁器…");
    int result = RunDeviceTask(this, searching, [&] { return m_library.Connect(port, battery); });
    // The search opened a port of its own: a close still waiting for an
    // earlier one must not take it.
    m_closePortTimer.Stop();
    port[kPortFieldSize - 1] = '\0';
    battery[kBatteryFieldSize - 1] = '\0';
    char version[kVersionFieldSize] = {};
    if (result == 0) {
        // An unlocker that hangs up right after the search is not connected.
        result = RunDeviceTask(this, Ui("正在读取解锁器的软件版本…"),
                               [&] { return m_library.GetVersion(version); });
        version[kVersionFieldSize - 1] = '\0';
        if (result != 0)
            m_library.Disconnect();
    }

    if (result != 0) {
        SetDisconnectedState();
        history_keeper::SetUnlocker(std::string(), std::string());
        FitStatusTools();
        // A device that appeared and is no unlocker is nothing to report.
        if (automatic)
            return;
        // A port that is there but would not open is the likelier cause.
        wxString failed = Ui(transfer::kConnectFailedText);
        for (const std::string& problem : PortOpenProblems())
            failed << "\n" << Ui(problem.c_str());
        prompts::Tell(failed, this);
    } else {
        SetConnectedState(port, battery);
        if (CGuiToolButton* button = GetStatusButton(kIdVersionButton))
            button->SetCaption(Ui("   软件版本号: ") + FromDevice(version));
        history_keeper::SetUnlocker(port, version);
        FitStatusTools();
        prompts::Tell(Ui("连接解锁器成功!"), this);
    }
    OnShowRecordView();
}

// --- the ports coming and going ------------------------------------------------

void CMainFrame::OnPortsChanged(PortWatcher::Change change, const std::string& port) {
    if (IsBeingDeleted())
        return;
    if (!m_strPort.empty() && change == PortWatcher::Change::Disappeared) {
        // Our port went away: closed even when it is back already (a quick
        // re-plug), for the device behind it is another one now; its
        // appearance, which follows, connects afresh. Another device
        // coming or going changes nothing.
        const std::string ours = m_strPort.utf8_string();
        if (port == ours || (port.empty() && !PortPresent(ours)))
            LoseConnection();
    }
    if (m_strPort.empty() && change == PortWatcher::Change::Appeared)
        m_settleTimer.StartOnce(kSettleDelayMs);
}

bool CMainFrame::UnlockerConnected() {
    if (m_strPort.empty())
        return false;
    // Never beside a device call: the library serves one call at a time.
    if (!DeviceTaskRunning() && !m_library.PortOpen())
        LoseConnection();
    return !m_strPort.empty();
}

void CMainFrame::OnSettled() {
    // Connected meanwhile, or the start-up connect is still to come.
    if (!m_strPort.empty() || m_startupTimer.IsRunning())
        return;
    // Never in the middle of the operator's work: once it is over.
    if (OperatorBusy()) {
        m_settleTimer.StartOnce(kSettleDelayMs);
        return;
    }
    ConnectUnlocker(true);
}

bool CMainFrame::OperatorBusy() const {
    if (DeviceTaskRunning() || prompts::Showing())
        return true;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
            return true;
    }
    return false;
}

void CMainFrame::StopTimers() {
    for (wxTimer* timer :
         {&m_startupTimer, &m_screenshotTimer, &m_settleTimer, &m_closePortTimer, &m_presenceTimer})
        timer->Stop();
}

void CMainFrame::LoseConnection() {
    SetDisconnectedState();
    history_keeper::SetUnlocker(std::string(), std::string());
    FitStatusTools();
    ClosePortWhenIdle();
}

void CMainFrame::ClosePortWhenIdle() {
    // A device call on the worker thread may be using the port (it ends at
    // once on a device that is gone).
    if (DeviceTaskRunning()) {
        m_closePortTimer.StartOnce(kClosePortRetryMs);
        return;
    }
    m_library.Disconnect();
}

void CMainFrame::SetConnectedState(const char* portField, const char* batteryField) {
    m_strPort = FromDevice(portField);
    m_strBattery = BatteryText(batteryField);
    if (CGuiToolButton* button = GetStatusButton(kIdConnectionButton)) {
        button->SetCaption(Ui("已连接，通信串口：") + m_strPort);
        button->SethIcon(m_toolConnection->GetImagIcon(kConnectedImage));
    }
    if (CGuiToolButton* button = GetStatusButton(kIdBatteryButton))
        button->SetCaption(m_strBattery);
}

void CMainFrame::SetDisconnectedState() {
    m_strPort.clear();
    m_strBattery.clear();
    if (CGuiToolButton* button = GetStatusButton(kIdConnectionButton)) {
        button->SetCaption(Ui("未连接"));
        button->SethIcon(m_toolConnection->GetImagIcon(kNotConnectedImage));
    }
    if (CGuiToolButton* button = GetStatusButton(kIdBatteryButton))
        button->SetCaption(Ui(" 未知"));
    if (CGuiToolButton* button = GetStatusButton(kIdVersionButton))
        button->SetCaption(Ui(" "));
}

void CMainFrame::FitStatusTools() {
    for (CGuiMiniTool* tool : {m_toolConnection, m_toolDevice}) {
        if (tool != nullptr)
            tool->AutoSize();
    }
}

// --- views -------------------------------------------------------------------

template <class View> View* CMainFrame::ShowContentView() {
    if (m_splitter == nullptr || m_navView == nullptr)
        return nullptr;
    wxWindow* current = GetContentView();
    if (auto* view = dynamic_cast<View*>(current))
        return view;
    // The record view's list may hold work not yet written or saved: leaving
    // it destroys the list.
    if (auto* records = dynamic_cast<CVaultixView*>(current);
        records != nullptr && !records->ConfirmDiscardChanges())
        return nullptr;

    // The keyboard focus must not go down with the old view: a window without
    // a focused control takes no keys, not even Ctrl and a digit.
    wxWindow* focus = FindFocus();
    const bool focusInView = current != nullptr && focus != nullptr &&
                             (focus == current || current->IsDescendant(focus));
    int sash = m_splitter->GetSashPosition();
    if (current != nullptr) {
        m_splitter->Unsplit(current);
        current->Destroy();
    }
    if (sash <= 0)
        sash = CGOut::kInitialWidth;
    auto* view = new View(m_splitter);
    view->OnInitialUpdate();
    m_splitter->SplitVertically(m_navView, view, sash);
    m_splitter->UpdateSize();
    if (focusInView)
        view->SetFocus();
    return view;
}

void CMainFrame::OnShowRecordView() {
    if (CVaultixView* view = ShowContentView<CVaultixView>())
        view->RefreshFromUnlocker();
}

void CMainFrame::OnShowLogView() {
    ShowContentView<CLogView>();
}

void CMainFrame::OnShowContactView() {
    ShowContentView<CAboutView>();
}

void CMainFrame::OnShowHistoryView() {
    if (CHistoryView* view = ShowContentView<CHistoryView>())
        view->SetRestoreHandler(
            [this](const history::Snapshot& snapshot) { RestoreFromHistory(snapshot); });
}

void CMainFrame::RestoreFromHistory(const history::Snapshot& snapshot) {
    if (CVaultixView* view = ShowContentView<CVaultixView>()) {
        view->RefreshFromUnlocker();
        view->RestoreSnapshot(snapshot);
    }
}

// --- looks, about, timer, close ----------------------------------------------

void CMainFrame::ApplyLook(int style) {
    GuiDrawLayer::m_Style = style;
    StyleDispl(style);
    if (m_toolConnection != nullptr)
        m_toolConnection->StyleDispl(style);
    if (m_toolDevice != nullptr)
        m_toolDevice->StyleDispl(style);
    if (m_capBar != nullptr)
        m_capBar->StyleDispl(style);
    if (m_navView != nullptr && m_navView->GetFolder() != nullptr)
        m_navView->GetFolder()->StyleDispl(style);
    Refresh();
}

void CMainFrame::OnViewOffice2003() {
    ApplyLook(kStyleOffice2003);
}

void CMainFrame::OnViewOfficeXP() {
    ApplyLook(kStyleOfficeXP);
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.ShowModal();
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
    event.Skip();
    const std::uint32_t shadow = GuiDrawLayer::GetRGBColorShadow(GuiDrawLayer::m_Style);
    if (m_miniSplitter != nullptr)
        m_miniSplitter->SetColor(shadow, GuiDrawLayer::GetRGBColorBTNHigh());
    for (CGuiMiniTool* tool : {m_toolConnection, m_toolDevice}) {
        if (tool != nullptr)
            tool->SetColor(shadow);
    }
}

void CMainFrame::OnTimer(wxTimerEvent& event) {
    if (event.GetId() == kStartupTimer) {
        m_startupTimer.Stop();
        history_keeper::TellUnfinishedWrites(this);
        if (m_navView != nullptr && m_navView->GetFolder() != nullptr)
            m_navView->GetFolder()->SelectFolder(0);
        OnConnectUnlocker();
        if (!ScreenshotPath().empty())
            m_screenshotTimer.StartOnce(kScreenshotDelayMs);
    } else if (event.GetId() == kScreenshotTimer) {
        TakeScreenshotAndExit();
    } else if (event.GetId() == kSettleTimer) {
        OnSettled();
    } else if (event.GetId() == kClosePortTimer) {
        ClosePortWhenIdle();
    } else if (event.GetId() == kPresenceTimer) {
        UnlockerConnected();
    }
    event.Skip();
}

void CMainFrame::TakeScreenshotAndExit() {
    Raise();
    Update();
    const wxString path = ScreenshotPath();
    const bool saved = SaveWindowImage(this, path);
    std::fprintf(stderr, "Quillon: screenshot %s %s\n", saved ? "saved to" : "NOT saved to",
                 path.utf8_str().data());
    // An unattended run leaves nothing waiting for the team archive that it
    // can upload within a few seconds.
    const team::TeamLink& team = team::ProgramTeamLink();
    for (int waited = 0; team.Settings() && waited < kTeamUploadWaitMs; waited += 100) {
        const team::UploadStatus::State state = team.Status().state;
        if (state == team::UploadStatus::State::Synced ||
            state == team::UploadStatus::State::Failed)
            break;
        wxMilliSleep(100);
    }
    ExitProcess(saved && !m_strPort.empty() ? 0 : 1);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // Work in the record list that is neither written nor saved: the
    // operator may keep the window open.
    if (auto* records = dynamic_cast<CVaultixView*>(GetContentView());
        records != nullptr && event.CanVeto() && !records->ConfirmDiscardChanges()) {
        event.Veto();
        return;
    }
    // The frame goes, taking the library (and the open port) with it; then
    // the process ends at once. The exit step does not run.
    m_portWatcher.reset();
    StopTimers();
    m_library.Unload();
    Destroy();
    ExitProcess(0);
}
