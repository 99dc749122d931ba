// CVaultixView: the lock-record view. The form of template 137 - the group
// combo, the record list and the buttons of the transfers - over the record
// core (records/*.h). The list's cells are the only copy of the records; every
// device operation runs the transfer rules (transfer/transfers.h) over the
// main window's unlocker operations, on a worker thread behind RunDeviceTask.
//
// Beyond the template: a status line under the list (record count, invalid
// records, the outcome of the last device operation or the selected row's
// errors), a tool-tip naming the errors of the invalid row under the mouse,
// and the keys F5 (read), Delete (delete the selected record), Ctrl+S (save)
// and Ctrl+I (import).
#pragma once

#include "history/snapshot.h"
#include "records/list_origin.h"
#include "records/lock_record.h"
#include "records/reply_text.h"
#include "ui/reportlist/grid_events.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/panel.h>

class CGridListCtrl;
class wxChoice;
class wxStaticBox;
class wxStaticText;
namespace records {
struct LockRecord;
}

// Control ids of template 137.
enum RecordViewControl : int {
    IDC_MANUAL_ENTRY = 4,
    IDC_DELETE_RECORD = 5,
    IDC_READ_LOCKS = 7,
    IDC_DELETE_GROUP = 8,
    IDC_DELETE_ALL_GROUPS = 9,
    IDC_RECORD_LIST = 1004,
    IDC_IMPORT_AUTH_CODES = 1036,
    IDC_WRITE_UNLOCKER = 1037,
    IDC_SAVE_FILE = 1060,
    IDC_GROUP_COMBO = 1074,
    IDC_STATUS_LINE = 1075, // ours: the status line under the list
};

class CVaultixView : public wxPanel {
public:
    explicit CVaultixView(wxWindow* parent);

    // Captions and flat look of the buttons, the form background, the list's
    // columns, grid lines, editing and header sort. The frame calls it once
    // after creating the view.
    void OnInitialUpdate();
    // The smallest client size at which no control of the view is cut.
    wxSize ContentMinSize() const;

    // Reads the groups and the first group's records from the unlocker. Asks
    // first when the list holds work not yet written or saved; No keeps it.
    void RefreshFromUnlocker();
    // Before the window closes: true when there is no such work, or the
    // operator agreed to discard it.
    bool ConfirmDiscardChanges();

    // Appends the groups of a group reply to the combo; the number added.
    int FillGroupList(const std::vector<records::GroupEntry>& groups);
    // Appends the records of a lock reply to the list, then validates; the
    // number of rows added.
    int FillLockRows(const std::vector<records::LockRecord>& rows);
    // Colours every row by the record rule and tells the count of invalid
    // records when there are any; returns that count.
    int ValidateRecords();

    // The operations of the buttons, the combo and the list.
    void OnReadLocks();
    void OnSelchangeGroup();
    void OnManualEntry();
    void OnCellEdited(GridNotifyEvent& event);
    void OnDeleteRecord();
    void OnWriteToUnlocker();
    void OnDeleteGroup();
    void OnDeleteAllGroups();
    void OnImportAuthCodes();
    void OnSaveToFile();
    // Replaces the rows by the records of an import file's text, stamped with
    // the current group, then validates; the number of rows added.
    int LoadImportText(std::string_view fileText);
    // Puts the records of an archived snapshot into the list as unsaved rows
    // of its group (chosen in the combo, added there when the unlocker has
    // no such group), ready to be checked and written back; the group is
    // read first, so that the write question can say what it replaces. False
    // when the operator kept the list's unsaved work.
    bool RestoreSnapshot(const history::Snapshot& snapshot);

    // For the tests and the benchmark.
    CGridListCtrl* GetRecordList() const { return m_listLocks; }
    wxChoice* GetGroupCombo() const { return m_cboGroup; }
    wxString GetStatusText() const;
    bool HasUnsavedChanges() const { return m_origin.HoldsUnsavedWork(); }
    const records::ListOrigin& Origin() const { return m_origin; }
    // The records of the list in list order, as code page 936 bytes; with
    // `transferFieldsOnly` only group, barcode, lock state and authorization
    // code are filled (what a write line or an export line holds).
    std::vector<records::LockRecord> GetRecords(bool transferFieldsOnly = false) const;
    // The tool-tip text of a row: its errors, empty for a valid row.
    wxString RowErrorText(int row) const;

private:
    void CreateControls();
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnListMotion(wxMouseEvent& event);

    void RefreshFromUnlocker(bool askFirst);
    void LoadCurrentGroup();
    bool ConfirmDiscard();
    // The question before a write of `count` records into `group`.
    bool ConfirmWrite(std::optional<int> group, std::size_t count);
    std::optional<int> CurrentGroup() const;
    void ClearRows();
    void InsertRecord(int index, const records::LockRecord& record);
    records::LockRecord RecordAt(int row, bool transferFieldsOnly) const;
    void RenumberRows();
    void SetLastOperation(const wxString& text);
    // A snapshot of `group` (its label and creation time as listed) for the
    // history; stored by KeepSnapshot, which never fails the operation.
    history::Snapshot MakeSnapshot(history::Action action, std::optional<int> group,
                                   std::vector<records::LockRecord> rows) const;
    // The id of the snapshot kept (or seen again); nullopt when not kept.
    std::optional<std::int64_t> KeepSnapshot(history::Snapshot snapshot);

    // Before a deletion: what the unlocker holds, to be kept in the history
    // before the deletion is sent.
    struct CopyBeforeDeletion {
        bool read = false;                        // the unlocker could be read
        std::size_t unreadable = 0;               // lines that are no record: the copy lacks them
        std::vector<history::Snapshot> snapshots; // one per group
    };
    // The untouched list when it is the group's whole copy, else the group
    // read again.
    CopyBeforeDeletion CopyOfGroup(int group);
    CopyBeforeDeletion CopyOfAllGroups();
    // The deletion question with what the copy lacks, and Yes; then the copy
    // stored on disk (asked again, naming the reason, when it cannot be).
    // True when the deletion may be sent.
    bool ConfirmDeletion(const wxString& question, const CopyBeforeDeletion& copy);
    void UpdateStatusLine();

    wxChoice* m_cboGroup = nullptr;
    CGridListCtrl* m_listLocks = nullptr;
    wxStaticBox* m_groupBox = nullptr;
    wxStaticText* m_statusLine = nullptr;
    // The groups of the combo, in combo order.
    std::vector<records::GroupEntry> m_groups;

    // The combo item whose records the list shows (for a refused switch).
    int m_shownGroupItem = wxNOT_FOUND;
    // The group list was read from the unlocker (a group missing from the
    // combo is then missing on the unlocker).
    bool m_groupListRead = false;
    // Where the rows came from.
    records::ListOrigin m_origin;
    // The snapshot of the last whole read of a group, and the group: the copy
    // from before a write of that group.
    std::optional<std::int64_t> m_readSnapshot;
    int m_readSnapshotGroup = 0;
    int m_invalidCount = 0;
    wxString m_lastOperation;
};
