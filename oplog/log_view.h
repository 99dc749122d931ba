// CLogView: the operation log in the right-hand pane of the main window.
//
// One row per line of the log file, oldest first, each with its level's icon
// and background colour. Every five seconds the file is looked at again: when
// it only grew, its new lines are added (in the order of a heading sort the
// operator chose, with selection and scroll position kept); when it shrank or
// was replaced, it is read anew. The file is read on a thread of its own
// (LogLoader), newest lines first, behind a progress text, so that a log of
// any length leaves the window responsive. "清空" empties the log, "导出"
// copies the log file to a file of the operator's choice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/panel.h>
#include <wx/timer.h>

class CGridListCtrl;
class CGuiButton;
class LogLoader;
class wxImageList;
class wxStaticText;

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

    // Looks at the log file when its modification time (whole seconds) or its
    // size differs from that of the last look: adds its new lines when it
    // only grew, reads it anew when it shrank or its start changed. Returns
    // at once; the reading goes on behind the window.
    void ReloadLog();
    // True while the file is being read.
    bool IsLoading() const { return m_loader != nullptr; }

    // The button commands.
    void OnClearLog();
    void OnExportLog();

    CGridListCtrl* GetList() const { return m_listLog; }
    CGuiButton* GetClearButton() const { return m_btnClear; }
    CGuiButton* GetExportButton() const { return m_btnExport; }
    wxTimer& GetRefreshTimer() { return m_timer; }
    wxStaticText* GetProgressText() const { return m_progress; }

private:
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnButton(wxCommandEvent& event);
    void LayoutControls(int cx, int cy);
    // Reads the file from byte `from` (0: the whole file, the list emptied).
    void StartLoad(const std::string& path, std::uint64_t from);
    // True when the file starts as it did when it was last read whole and is
    // no shorter than at the last look: it only grew.
    bool OnlyGrew(const std::string& path, std::uintmax_t size) const;
    // Takes the rows the loader made into the list.
    void OnRowsRead();
    // ShowProgress shows how much of the file is read; UpdateProgress
    // refreshes that text while it is shown.
    void ShowProgress();
    void UpdateProgress();

    std::unique_ptr<wxImageList> m_imageList;
    // Modification time and size of the file at the last look; none before
    // the first. The size catches lines written within the second of a load.
    std::optional<std::int64_t> m_timeLoaded;
    std::uintmax_t m_sizeLoaded = 0;
    // The file's first bytes when it was last read whole; none when that
    // reading failed.
    std::optional<std::string> m_head;
    // The byte after the last whole line in the list.
    std::uint64_t m_end = 0;
    // Rows of older lines the running load put above those it showed first.
    int m_olderShown = 0;
    std::unique_ptr<LogLoader> m_loader;
    wxStaticText* m_progress = nullptr;
    CGridListCtrl* m_listLog = nullptr;
    CGuiButton* m_btnExport = nullptr;
    CGuiButton* m_btnClear = nullptr;
    wxTimer m_timer;
};
