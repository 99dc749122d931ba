// CMainFrame: the program's main window. It binds the device link library,
// connects to the unlocker (by itself shortly after start-up and when a
// serial device appears while not connected, and on the navigation item),
// shows port, battery and version in the caption bar for as long as the port
// is there, switches the right-hand view and the look.
#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>
#include <wx/timer.h>

#include "app/app_paths.h"
#include "app/library_binding.h"
#include "presence/port_watcher.h"
#include "ui/toolkit/gui_frame_wnd.h"
#include "ui/bindings/unlocker_bindings.h"

class CGOut;
namespace history {
struct Snapshot;
}
class CGuiMiniSplitter;
class CGuiMiniTool;
class CGuiToolButton;
class GuiCapOutBar;
class wxSplitterWindow;

// The battery text of the status tool for the battery field of a connect:
// the field read as a C integer (leading blanks and a sign allowed, reading
// stops at the first character that is not a digit, no digits read as 0);
// 0..100 gives "85%", anything else "---".
wxString BatteryText(const char* batteryField);

class CMainFrame : public CGuiFrameWnd, public CUnlockerBindings {
public:
    // The status buttons, found again by these ids at every update.
    static constexpr int kIdConnectionButton = 32795;
    static constexpr int kIdBatteryButton = 32798;
    static constexpr int kIdVersionButton = 32821;
    static constexpr int kStartupTimer = 10002;
    static constexpr int kStartupDelayMs = 100;
    static constexpr int kSettleTimer = 10004;
    // A device that just appeared may not answer yet (nor be opened: its
    // permissions follow a moment later).
    static constexpr int kSettleDelayMs = 800;
    static constexpr int kClosePortTimer = 10005;
    static constexpr int kClosePortRetryMs = 200;
    // While connected the frame asks the library every second, without a
    // word to the unlocker, whether its port still stands: a device that
    // hung up while its port's name stays (an entry left behind) shows as
    // not connected within that second.
    static constexpr int kPresenceTimer = 10006;
    static constexpr int kPresenceCheckMs = 1000;

    // Loads the library from `libraryDirectory` (see LibraryBinding::Load);
    // without it the program shows why and ends with exit code -1.
    explicit CMainFrame(const wxString& libraryDirectory = ProgramDirectory());
    ~CMainFrame() override;

    // The caption: the document title, " - ", then "Quillon".
    void SetDocumentTitle(const wxString& documentTitle);
    void ShowMaximized();

    // The unlocker's operations: the loaded library's exports.
    transfer::UnlockerOperations& UnlockerOperations() override { return m_library; }
    // Connected, and the library's port still stands; otherwise not
    // connected from now on (shown at once).
    bool UnlockerConnected() override;

    // Commands.
    void OnConnectUnlocker();
    void OnShowRecordView();
    void OnShowLogView();
    void OnShowContactView();
    void OnShowHistoryView();
    // The history view's 载入到列表: the record view, reading the unlocker,
    // with the snapshot's records as unsaved rows.
    void RestoreFromHistory(const history::Snapshot& snapshot);
    void OnViewOffice2003();
    void OnViewOfficeXP();
    void OnAbout();

    // What the frame shows, for the views and the tests.
    const wxString& GetPortText() const { return m_strPort; }
    const wxString& GetBatteryText() const { return m_strBattery; }
    CGuiToolButton* GetStatusButton(int commandId) const;
    CGuiMiniTool* GetConnectionTool() const { return m_toolConnection; }
    CGuiMiniTool* GetDeviceTool() const { return m_toolDevice; }
    GuiCapOutBar* GetCaptionBar() const { return m_capBar; }
    CGOut* GetNavigationView() const { return m_navView; }
    wxSplitterWindow* GetClientSplitter() const { return m_splitter; }
    wxWindow* GetContentView() const; // the right-hand pane's view, or null
    bool IsLibraryLoaded() const { return m_library.IsLoaded(); }
    bool IsWatchingPorts() const { return m_portWatcher && m_portWatcher->IsWatching(); }

    // How the program ends: std::_Exit by default. Tests record the code
    // instead (the frame then carries on).
    using ExitFunction = std::function<void(int exitCode)>;
    static void SetExitFunction(ExitFunction exit);

private:
    bool CreateCaptionBar();
    bool CreateClient();
    void ApplyLook(int style);
    // The connect command; `automatic` (a device appeared) tells nothing
    // when no unlocker answers, and then leaves the views alone.
    void ConnectUnlocker(bool automatic);
    void OnPortsChanged(PortWatcher::Change change, const std::string& port);
    void OnSettled();
    // Something the operator is in the middle of: a device call, a message
    // box, question or file dialog, any other modal dialog.
    bool OperatorBusy() const;
    // Every timer of the frame, before the library goes.
    void StopTimers();
    // The connected port went away: not connected at once, the port closed
    // once no device call uses it.
    void LoseConnection();
    void ClosePortWhenIdle();
    void SetConnectedState(const char* portField, const char* batteryField);
    void SetDisconnectedState();
    void FitStatusTools();
    // Replaces the right-hand view unless it is a `View` already; the view
    // then shown, or null when none could be made.
    template <class View> View* ShowContentView();

    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void TakeScreenshotAndExit();

    wxString m_strPort;    // port of the last successful connect ("COM3")
    wxString m_strBattery; // "85%" or "---"; empty when not connected
    CGuiMiniTool* m_toolConnection = nullptr;
    CGuiMiniTool* m_toolDevice = nullptr;
    CGuiMiniSplitter* m_miniSplitter = nullptr;
    GuiCapOutBar* m_capBar = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    CGOut* m_navView = nullptr;
    LibraryBinding m_library;
    wxTimer m_startupTimer;
    wxTimer m_screenshotTimer;
    wxTimer m_settleTimer;
    wxTimer m_closePortTimer;
    wxTimer m_presenceTimer;
    std::unique_ptr<PortWatcher> m_portWatcher;
};
