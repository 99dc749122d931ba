/*
 * Shows the record history in a panel with a scope choice, a search box, a snapshot list, a record
 * grid and buttons. Typing or a scope change calls Search, which clears everything, fills m_listed
 * from the local archive (or its read-only copy) or from the team server, and lists it. Selecting
 * a row calls ShowSnapshot, which loads one snapshot into m_shown and counts its invalid records.
 * OnExport and OnRestore act only on m_shown. A one-second timer keeps the team-link status line
 * current.
 */
#include "history/history_view.h"

#include "ui/prompts/device_task.h"
#include "ui/prompts/prompts.h"
#include "ui/toolkit/gui_button.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "history/archive.h"
#include "history/history_keeper.h"
#include "oplog/oplog.h"
#include "records/cell_text.h"
#include "records/record_file.h"
#include "records/record_file_dialog.h"
#include "records/record_file_io.h"
#include "records/record_rows.h"
#include "records/validation.h"
#include "team/connect.h"
#include "settings/team_config.h"
#include "team/team_link.h"
#include "team/team_search.h"
#include "text/cp936.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/textdlg.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using records::Ui;

// Typing restarts a one-shot timer of this length, so typing five keys 100 ms apart runs one
// search, 300 ms after the last key.
constexpr int kSearchDelayMs = 300;
constexpr int kFlatBorderStyle = 3;

// The snapshot list's columns: heading and width.
constexpr std::pair<const char*, int> kSnapshotColumns[] = {
    {"时间", 150}, {"操作", 60},   {"分组", 50},    {"名称", 120}, {"记录数", 60},
    {"串口", 60},  {"操作员", 80}, {"计算机", 100}, {"说明", 300},
};

// What a write of restored records puts back, said before they are loaded.
const char* const kRestoreNote =
    "载入到列表后写入解锁器时，写回的是每条记录的外机条码、锁状态和授权码；分组名称、"
    "创建时间、型号、采集时间和采集方式由解锁器在写入时重新生成，与快照中的不同。\n"
    "确定要载入到列表吗？";

// What the last column says: the file of an import or export, a write's counts.
wxString DetailText(const history::Snapshot& s) {
    // Only one detail fits the last column: a file path wins over a write's counts, and any other
    // snapshot gets an empty cell.
    if (!s.filePath.empty())
        return wxString::FromUTF8(s.filePath);
    if (s.action == history::Action::Written)
        return wxString::Format(Ui("发送 %d 条，接受 %d 条"), s.sent, s.accepted);
    return wxString();
}

// A barcode or code shown as escape characters is not code page 936 text.
records::Unrepresentable RawBytesOf(const records::LockRecord& r) {
    // Each field is converted to cell text the same way the grid shows it, so the rule sees the
    // same escapes the operator sees.
    records::Unrepresentable raw;
    raw.barcode = records::HoldsRawBytes(records::CellFromCp936(r.barcode));
    raw.authCode = records::HoldsRawBytes(records::CellFromCp936(r.authCode));
    return raw;
}

} // namespace

// Both timers are owned by this panel, so their events come to it and one handler tells them apart
// by id.
CHistoryView::CHistoryView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_searchTimer(this), m_teamTimer(this) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const wxString scopes[] = {Ui("本机"), Ui("团队")};
    auto* scope =
        new wxChoice(this, IDC_HISTORY_SCOPE, wxDefaultPosition, wxDefaultSize, 2, scopes);
    scope->SetSelection(0);
    top->Add(new wxStaticText(this, wxID_STATIC, Ui("范围：")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    top->Add(scope, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    top->Add(new wxStaticText(this, wxID_STATIC, Ui("查找条码或授权码：")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_search = new wxTextCtrl(this, IDC_HISTORY_SEARCH, wxString(), wxDefaultPosition,
                              wxDefaultSize, wxTE_PROCESS_ENTER);
    top->Add(m_search, 1, wxALIGN_CENTER_VERTICAL);

    m_snapshots = new wxListCtrl(this, IDC_HISTORY_SNAPSHOTS, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    // The counter in the init-statement gives each heading its column index in table order.
    for (int col = 0; const auto& [heading, width] : kSnapshotColumns)
        m_snapshots->InsertColumn(col++, Ui(heading), wxLIST_FORMAT_LEFT, FromDIP(width));
    // The column spec is set in OnInitialUpdate, not here.
    m_records = new CGridListCtrl(this, IDC_HISTORY_RECORDS, nullptr, kWsBorder);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    const wxSize buttonSize = FromDIP(wxSize(90, 24));
    bottom->Add(new CGuiButton(this, IDC_HISTORY_EXPORT, Ui("导出"), wxDefaultPosition, buttonSize),
                0, wxRIGHT, 5);
    bottom->Add(
        new CGuiButton(this, IDC_HISTORY_RESTORE, Ui("载入到列表"), wxDefaultPosition, buttonSize),
        0, wxRIGHT, 10);
    bottom->Add(new CGuiButton(this, IDC_HISTORY_TEAM_SETTINGS, Ui("团队设置…"), wxDefaultPosition,
                               buttonSize),
                0, wxRIGHT, 10);
    m_status = new wxStaticText(this, IDC_HISTORY_STATUS, wxString(), wxDefaultPosition,
                                wxDefaultSize, wxST_NO_AUTORESIZE);
    bottom->Add(m_status, 1, wxALIGN_CENTER_VERTICAL);
    m_teamStatus = new wxStaticText(this, IDC_HISTORY_TEAM_STATUS, wxString(), wxDefaultPosition,
                                    wxDefaultSize, wxST_NO_AUTORESIZE);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 8);
    column->Add(m_snapshots, 2, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(m_records, 3, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    column->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    column->Add(m_teamStatus, 0, wxEXPAND | wxALL, 8);
    SetSizer(column);

    // Each keystroke restarts the one-shot timer, so only the pause after the last key runs a
    // search.
    m_search->Bind(wxEVT_TEXT,
                   [this](wxCommandEvent&) { m_searchTimer.StartOnce(kSearchDelayMs); });
    // Enter searches at once and stops the pending timer so the same text is not searched twice.
    m_search->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        m_searchTimer.Stop();
        Search();
    });
    // Any timer other than the team timer is the search timer.
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
        if (event.GetTimer().GetId() == m_teamTimer.GetId())
            UpdateTeamStatus();
        else
            Search();
    });
    scope->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        SetScope(event.GetSelection() == 1 ? Scope::Team : Scope::Local);
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTeamSettings(); }, IDC_HISTORY_TEAM_SETTINGS);
    m_snapshots->Bind(wxEVT_LIST_ITEM_SELECTED,
                      [this](wxListEvent& event) { ShowSnapshot(event.GetIndex()); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); }, IDC_HISTORY_EXPORT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestore(); }, IDC_HISTORY_RESTORE);
}

void CHistoryView::OnInitialUpdate() {
    for (int id : {IDC_HISTORY_EXPORT, IDC_HISTORY_RESTORE, IDC_HISTORY_TEAM_SETTINGS}) {
        // A button that is not a CGuiButton is left as it is.
        if (auto* button = dynamic_cast<CGuiButton*>(FindWindow(id))) {
            // The caption is drawn from the label the constructor gave.
            button->SetCaption(button->GetLabel());
            button->SetStyleBorder(kFlatBorderStyle);
        }
    }
    ApplyFormBackground(this);
    m_records->SetColumnSpec(records::CellFromCp936(records::RecordColumnSpec()));
    m_records->ShowGridLines(true);
    m_records->EnableHeaderSort(true);
    Layout();
    UpdateTeamStatus();
    // UpdateTeamStatus has just run, so the status is shown before the first tick.
    m_teamTimer.Start(1000);
    // Runs last, after the grid has its columns, so the first listed snapshot can be shown in
    // them.
    Search();
}

// Everything is cleared before any check, so every early return leaves an empty list, no shown
// snapshot, and a status that says why.
void CHistoryView::Search() {
    m_snapshots->DeleteAllItems();
    m_records->DeleteRows(RS_ALL);
    m_listed.clear();
    m_shown.reset();
    if (m_scope == Scope::Team) {
        std::string text;
        // A search text that code page 936 cannot hold matches nothing on the server either.
        if (!records::CellToCp936(m_search->GetValue(), text)) {
            SetStatus(Ui("没有找到"));
            return;
        }
        SearchTeam(text);
        return;
    }
    // Archive() may open a read-only copy and sets m_browseOnly, which the status below reads.
    history::Archive* archive = Archive();
    if (!archive) {
        SetStatus(Ui("历史记录档案不可用"));
        return;
    }
    history::ListFilter filter;
    // A character code page 936 cannot hold is in no record.
    if (!records::CellToCp936(m_search->GetValue(), filter.text)) {
        SetStatus(Ui("没有找到"));
        return;
    }
    try {
        m_listed = archive->List(filter);
    } catch (const std::exception& e) {
        // The keeper closes the archive and tells the operator once; the next search opens it
        // again.
        history_keeper::Fail(this, e.what());
        SetStatus(Ui("历史记录档案不可用"));
        return;
    }
    ListSnapshots();
    wxString status = wxString::Format(Ui("共 %zu 个快照"), m_listed.size());
    // Browsing a read-only copy is said in the status, so the operator knows new operations are
    // not being kept.
    if (m_browseOnly)
        status << Ui("（历史记录档案只能读取：可以查看和导出，新的操作不会记入）");
    SetStatus(status);
}

void CHistoryView::ListSnapshots() {
    // The list row index is the index into m_listed, which ShowSnapshot relies on.
    for (long n = 0; const history::Snapshot& s : m_listed) {
        const long item =
            m_snapshots->InsertItem(n++, wxString::FromUTF8(history::LocalTimeText(s.takenAt)));
        m_snapshots->SetItem(item, 1, Ui(history::ActionText(s.action)));
        // A snapshot without a group shows "-".
        m_snapshots->SetItem(item, 2, s.group ? wxString::Format("%d", *s.group) : "-");
        m_snapshots->SetItem(item, 3, records::CellFromCp936(s.label));
        m_snapshots->SetItem(item, 4, wxString::Format("%d", s.recordCount));
        m_snapshots->SetItem(item, 5, records::CellFromCp936(s.port));
        m_snapshots->SetItem(item, 6, wxString::FromUTF8(s.operatorName));
        m_snapshots->SetItem(item, 7, wxString::FromUTF8(s.computer));
        m_snapshots->SetItem(item, 8, DetailText(s));
    }
    // Selecting the first row raises the selection event bound in the constructor, which shows
    // that snapshot's records.
    if (!m_listed.empty())
        m_snapshots->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                  wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Clears the grid and m_shown first, so a failed load leaves nothing to export or restore.
void CHistoryView::ShowSnapshot(long index) {
    m_records->DeleteRows(RS_ALL);
    m_shown.reset();
    // An out-of-range index only clears.
    if (index < 0 || index >= static_cast<long>(m_listed.size()))
        return;
    const history::Snapshot& listed = m_listed[static_cast<std::size_t>(index)];
    if (m_scope == Scope::Team) {
        // Team snapshots are fetched by uuid, local ones by archive id.
        m_shown = LoadTeamSnapshot(listed.uuid);
    } else {
        history::Archive* archive = Archive();
        if (!archive)
            return;
        try {
            m_shown = archive->Load(listed.id);
        } catch (const std::exception& e) {
            history_keeper::Fail(this, e.what());
            return;
        }
    }
    // A listed snapshot that the load no longer finds (for example, pruned after the list was
    // made) leaves the grid empty.
    if (!m_shown) {
        SetStatus(Ui("该快照已不在历史记录中"));
        return;
    }
    // Reset only once a snapshot is shown; OnExport reads it only while m_shown is set.
    m_invalid = 0;
    // Freeze and Thaw batch the row inserts into one redraw.
    m_records->Freeze();
    for (std::size_t n = 0; n < m_shown->records.size(); ++n) {
        const records::LockRecord& r = m_shown->records[n];
        const int row = records::InsertRecordRow(*m_records, static_cast<int>(n), r);
        // Today's rule is applied to each kept record, and rows that fail it are coloured and
        // counted for the export warning.
        const bool valid = records::IsValidRecord(r, RawBytesOf(r));
        m_invalid += valid ? 0 : 1;
        records::ColourRecordRow(*m_records, row, valid);
    }
    m_records->Thaw();
    m_records->Refresh();
}

// Prefers the keeper's writable archive; the browse copy is only a fallback.
history::Archive* CHistoryView::Archive() {
    if (history::Archive* archive = history_keeper::Get(this))
        return archive;
    // One that can only be read (a read-only folder or medium, another user's)
    // is still there to browse.
    const history::Keeper& keeper = history_keeper::TheKeeper();
    // The browse copy is opened at most once and then kept in m_browse, and never when the archive
    // is closed or has no path.
    if (!m_browse && keeper.Wanted() && !keeper.Path().empty()) {
        try {
            m_browse = std::make_unique<history::Archive>(keeper.Path(), history::OpenMode::Browse);
        } catch (const std::exception&) {
            return nullptr; // the keeper has told why
        }
    }
    // Recomputed on each fallback call, so the status reflects the copy actually used.
    m_browseOnly = m_browse && m_browse->ReadOnly();
    return m_browse.get();
}

void CHistoryView::OnExport() {
    if (!m_shown) {
        prompts::Tell(Ui("请先选择一个快照！"), this);
        return;
    }
    // What was kept may not pass today's rule; the file would pass it on.
    if (m_invalid > 0 &&
        prompts::AskView(this,
                         wxString::Format(Ui("快照中有 %d 条记录不符合规则（橙色行）：导出的文件"
                                             "中也会有这些记录，导入后须先改正才能写入。\n"
                                             "确定要导出吗？"),
                                          m_invalid),
                         Ui("确认"), prompts::Buttons::YesNo, prompts::Icon::Warning,
                         true) != prompts::Answer::Yes)
        return;
    // An empty path means the operator cancelled the file dialog.
    const wxString path = prompts::ChooseFile(records::RecordFileRequest(this, true));
    if (path.empty())
        return;
    // The callback writes the log entry, with the path in the log's own form.
    const records::WriteFileResult result = records::WriteWholeFile(
        records::FileNameOf(path), records::ExportText(m_shown->records), [&path] {
            WriteLog(1, text::ToCp936("从历史记录导出电子锁信息到文件[%s]").c_str(),
                     records::LogPathOf(path).c_str());
        });
    // TellExportResult reports to the operator; on false the status is left unchanged.
    if (!records::TellExportResult(this, result))
        return;
    SetStatus(wxString::Format(Ui("导出 %zu 条记录"), m_shown->records.size()));
}

void CHistoryView::OnRestore() {
    if (!m_shown) {
        prompts::Tell(Ui("请先选择一个快照！"), this);
        return;
    }
    // Without a restore handler from the frame, the button does nothing.
    if (!m_restore)
        return;
    if (prompts::AskView(this, Ui(kRestoreNote), Ui("确认"), prompts::Buttons::YesNo,
                         prompts::Icon::Question) != prompts::Answer::Yes)
        return;
    // After this event: the handler may destroy this view.
    wxTheApp->CallAfter([restore = m_restore, snapshot = *m_shown] { restore(snapshot); });
}

void CHistoryView::SetStatus(const wxString& text) {
    m_status->SetLabel(text);
}

wxString CHistoryView::GetStatusText() const {
    return m_status->GetLabel();
}

void CHistoryView::SetScope(Scope scope) {
    m_scope = scope;
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(IDC_HISTORY_SCOPE)))
        choice->SetSelection(scope == Scope::Team ? 1 : 0);
    Search();
}

// RunDeviceTask runs the work off the window thread; `failure` is captured by reference and read
// after it returns.
bool CHistoryView::OnServer(const wxString& what, const std::function<void(PGconn*)>& work) {
    const std::optional<team::TeamSettings>& settings = team::ProgramTeamLink().Settings();
    if (!settings) {
        SetStatus(Ui("没有设置团队档案的连接：请点击“团队设置…”"));
        return false;
    }
    std::string failure;
    // A server far away must not freeze the window.
    RunDeviceTask(this, what, [&] {
        try {
            // The connection lives only inside this try, so it closes once the work has run or
            // thrown.
            const team::Connection conn = team::Connect(*settings);
            work(conn.get());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The task's return value is not used here.
        return 0;
    });
    if (!failure.empty())
        SetStatus(Ui("无法连接服务器：") + wxString::FromUTF8(failure));
    return failure.empty();
}

// Search has already cleared m_listed, so found snapshots are appended to an empty list.
void CHistoryView::SearchTeam(const std::string& text) {
    team::TeamFilter filter;
    filter.text = text;
    std::vector<team::TeamSnapshot> found;
    if (!OnServer(Ui("正在查找团队档案…"),
                  [&](PGconn* conn) { found = team::SearchTeam(conn, filter); }))
        return;
    // Each found snapshot is moved out of the result, so `found` is not used after this loop.
    for (team::TeamSnapshot& t : found) {
        // Who uploaded it, where the list says what else there is to know.
        if (t.snapshot.filePath.empty() && t.snapshot.action != history::Action::Written)
            t.snapshot.filePath = "上传者 " + t.uploadedBy;
        m_listed.push_back(std::move(t.snapshot));
    }
    ListSnapshots();
    SetStatus(wxString::Format(Ui("团队档案中共 %zu 个快照"), m_listed.size()));
}

// A failed connection leaves `loaded` empty, so ShowSnapshot treats it as a snapshot that is gone.
std::optional<history::Snapshot> CHistoryView::LoadTeamSnapshot(const std::string& uuid) {
    std::optional<team::TeamSnapshot> loaded;
    OnServer(Ui("正在读取团队档案…"),
             [&](PGconn* conn) { loaded = team::LoadTeamSnapshot(conn, uuid); });
    if (!loaded)
        return std::nullopt;
    return std::move(loaded->snapshot);
}

void CHistoryView::OnTeamSettings() {
    wxTextEntryDialog ask(this,
                          Ui("团队档案的 libpq 连接字符串，例如\n"
                             "host=records.example dbname=quillon user=op17\n"
                             "（不含密码：密码在 libpq 的密码文件中；留空则不使用团队档案）"),
                          Ui("团队设置"), wxString::FromUTF8(team::ConfiguredConnInfo()));
    if (ask.ShowModal() != wxID_OK)
        return;
    // Trim() trims the right and Trim(false) the left, so spaces around a pasted string are
    // dropped.
    const std::string conninfo = ask.GetValue().Trim().Trim(false).utf8_string();
    // An empty string is stored without parsing, which turns the team archive off.
    if (!conninfo.empty()) {
        try {
            const team::TeamSettings settings = team::ParseSettings(conninfo);
            // Weak TLS only warns; the settings are still stored and used.
            if (settings.weakTls)
                prompts::Tell(Ui("警告：") + wxString::FromUTF8(team::WeakTlsText(settings)), this);
        } catch (const team::SettingsError& e) {
            prompts::Tell(Ui("连接字符串有误：") + wxString::FromUTF8(e.what()), this);
            return;
        }
    }
    if (!team::StoreConnInfo(conninfo)) {
        prompts::Tell(Ui("无法写入程序的设置"), this);
        return;
    }
    // The link is restarted with the new string and the local archive's path.
    team::ProgramTeamLink().Start(conninfo, history_keeper::TheKeeper().Path());
    UpdateTeamStatus();
}

// The order decides which message wins: a bad connection string, then no settings, then the link's
// state with any TLS warning.
void CHistoryView::UpdateTeamStatus() {
    const team::TeamLink& link = team::ProgramTeamLink();
    wxString text;
    if (!link.ConfigError().empty())
        text = Ui("团队档案：连接字符串有误：") + wxString::FromUTF8(link.ConfigError());
    else if (!link.Settings())
        text = Ui("团队档案：未设置");
    else {
        text = Ui("团队档案：") + wxString::FromUTF8(team::StatusText(link.Status()));
        if (link.Settings()->weakTls)
            text << Ui("  警告：") << wxString::FromUTF8(team::WeakTlsText(*link.Settings()));
    }
    // This runs every second, so the label is set only when the text changes, which avoids
    // needless redraws.
    if (m_teamStatus->GetLabel() != text)
        m_teamStatus->SetLabel(text);
}

wxString CHistoryView::GetTeamStatusText() const {
    return m_teamStatus->GetLabel();
}
