// CLogView: the operation log in the right-hand pane of the main window.
//
// One row per line of the log file, oldest first, each with its level's icon
// and background colour; reloaded every five seconds when the file's
// modification time changed. "清空" empties the log, "导出" copies the log
// file to a file of the operator's choice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/panel.h>
#include <wx/timer.h>

class CGridListCtrl;
class CGuiButton;
class wxImageList;

// The refresh timer's id and period.
constexpr int LOG_REFRESH_TIMER = 10000;
constexpr int kLogRefreshMilliseconds = 5000;

// Control ids of the form.
constexpr int IDC_LOG_CLEAR = 1035;
constexpr int IDC_LOG_EXPORT = 1036;
constexpr int IDC_LOG_LIST = 1037;

class CLogView : public wxPanel {
public:
    // Makes the form with its controls at their template places.
    explicit CLogView(wxWindow* parent);
    ~CLogView() override;

    CLogView(const CLogView&) = delete;
    CLogView& operator=(const CLogView&) = delete;

    // Called by the frame right after creating the view: sets up the buttons,
    // the icons and the list's columns, loads the file and starts the timer.
    void OnInitialUpdate();

    // Reloads the list when the log file's modification time (whole seconds)
    // or its size differs from that of the last load.
    void ReloadLog();

    // The button commands.
    void OnClearLog();
    void OnExportLog();

    CGridListCtrl* GetList() const { return m_listLog; }
    CGuiButton* GetClearButton() const { return m_btnClear; }
    CGuiButton* GetExportButton() const { return m_btnExport; }
    wxTimer& GetRefreshTimer() { return m_timer; }

private:
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnButton(wxCommandEvent& event);
    void LayoutControls(int cx, int cy);

    std::unique_ptr<wxImageList> m_imageList;
    // Modification time and size of the file at the last load; none before
    // the first. The size catches lines written within the second of a load.
    std::optional<std::int64_t> m_timeLoaded;
    std::uintmax_t m_sizeLoaded = 0;
    CGridListCtrl* m_listLog = nullptr;
    CGuiButton* m_btnExport = nullptr;
    CGuiButton* m_btnClear = nullptr;
    wxTimer m_timer;
};
