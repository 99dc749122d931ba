// CHistoryView: the record history in the right-hand pane. A search box
// (any part of a barcode or an authorization code), the snapshots newest
// first, the records of the chosen one in the record view's columns and
// colours; "导出" writes them as a record file, "载入到列表" hands them to the
// record view (through the restore handler the frame sets).
#pragma once

#include "history/archive.h"
#include "history/snapshot.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

class CGridListCtrl;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
struct pg_conn;

enum HistoryViewControl : int {
    IDC_HISTORY_SEARCH = 2001,
    IDC_HISTORY_SNAPSHOTS = 2002,
    IDC_HISTORY_RECORDS = 2003,
    IDC_HISTORY_EXPORT = 2004,
    IDC_HISTORY_RESTORE = 2005,
    IDC_HISTORY_STATUS = 2006,
    IDC_HISTORY_SCOPE = 2007,
    IDC_HISTORY_TEAM_SETTINGS = 2008,
    IDC_HISTORY_TEAM_STATUS = 2009,
};

class CHistoryView : public wxPanel {
public:
    explicit CHistoryView(wxWindow* parent);

    // Called by the frame once the view is made: looks, then the list.
    void OnInitialUpdate();

    // Runs after the button's click, once the event is done (the handler may
    // replace this view).
    using RestoreHandler = std::function<void(const history::Snapshot&)>;
    void SetRestoreHandler(RestoreHandler handler) { m_restore = std::move(handler); }

    // Lists the snapshots that hold the search text (all without one).
    void Search();
    // Shows the records of the snapshot at `index` of the list.
    void ShowSnapshot(long index);
    void OnExport();
    void OnRestore();
    // 本机 (the local archive) or 团队 (the team archive on the server).
    enum class Scope { Local, Team };
    void SetScope(Scope scope);
    Scope GetScope() const { return m_scope; }
    // 团队设置…: the team archive's connection string.
    void OnTeamSettings();

    // For the tests.
    wxTextCtrl* GetSearchBox() const { return m_search; }
    wxListCtrl* GetSnapshotList() const { return m_snapshots; }
    CGridListCtrl* GetRecordList() const { return m_records; }
    const std::vector<history::Snapshot>& Listed() const { return m_listed; }
    const std::optional<history::Snapshot>& Shown() const { return m_shown; }
    wxString GetStatusText() const;
    wxString GetTeamStatusText() const;

private:
    void SetStatus(const wxString& text);
    // The keeper's archive, or the same file opened to be read only when it
    // cannot be written; null when it cannot be opened at all.
    history::Archive* Archive();
    // Connects to the team archive and runs `work` on a worker thread behind
    // the progress dialog saying `what`; false (and the status says why)
    // when no team archive is set or it failed.
    bool OnServer(const wxString& what, const std::function<void(pg_conn*)>& work);
    // The team archive's part of Search and ShowSnapshot.
    void SearchTeam(const std::string& text);
    // Fills the snapshot list from m_listed.
    void ListSnapshots();
    std::optional<history::Snapshot> LoadTeamSnapshot(const std::string& uuid);
    void UpdateTeamStatus();

    wxTextCtrl* m_search = nullptr;
    wxListCtrl* m_snapshots = nullptr;
    CGridListCtrl* m_records = nullptr;
    wxStaticText* m_status = nullptr;
    wxStaticText* m_teamStatus = nullptr;
    wxTimer m_searchTimer; // searches a moment after the last key
    wxTimer m_teamTimer;   // the upload state, once a second
    Scope m_scope = Scope::Local;
    std::vector<history::Snapshot> m_listed;
    std::optional<history::Snapshot> m_shown; // with its records
    int m_invalid = 0;                        // of m_shown's records
    std::unique_ptr<history::Archive> m_browse;
    bool m_browseOnly = false;
    RestoreHandler m_restore;
};
