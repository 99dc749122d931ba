// CVaultixView and the record history: the snapshots it takes of what it
// reads, writes, imports, exports and deletes, and the restore of one.
#include "records/record_view.h"

#include "history/history_keeper.h"
#include "records/cell_text.h"
#include "records/lock_record.h"
#include "transfer/transfers.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include <wx/choice.h>

history::Snapshot CVaultixView::MakeSnapshot(history::Action action, std::optional<int> group,
                                             std::vector<records::LockRecord> rows) const {
    history::Snapshot snapshot;
    snapshot.action = action;
    snapshot.group = group;
    if (group) {
        const auto entry = std::find_if(m_groups.begin(), m_groups.end(),
                                        [&](const auto& g) { return g.number == *group; });
        if (entry != m_groups.end()) {
            snapshot.label = entry->label;
            snapshot.groupCreated = entry->creationTime;
        }
    }
    snapshot.records = std::move(rows);
    return snapshot;
}

std::optional<std::int64_t> CVaultixView::KeepSnapshot(history::Snapshot snapshot) {
    const history::KeepOutcome kept = history_keeper::Keep(this, std::move(snapshot));
    return kept.Kept() ? std::optional<std::int64_t>(kept.id) : std::nullopt;
}

bool CVaultixView::RestoreSnapshot(const history::Snapshot& snapshot) {
    if (!ConfirmDiscard())
        return false;
    // What the write of the restored rows would replace: the group as the
    // unlocker holds it now (nullopt when that cannot be known).
    std::optional<int> unlockerCount;
    if (snapshot.group) {
        int item = wxNOT_FOUND;
        for (unsigned n = 0; n < m_cboGroup->GetCount(); ++n)
            if (reinterpret_cast<std::intptr_t>(m_cboGroup->GetClientData(n)) == *snapshot.group)
                item = static_cast<int>(n);
        if (item == wxNOT_FOUND) {
            // Not on the unlocker (deleted), as far as its group list says: a
            // write makes it again. Without a group list nobody knows.
            if (m_groupListRead)
                unlockerCount = 0;
            FillGroupList({{*snapshot.group, snapshot.label, snapshot.groupCreated}});
            item = static_cast<int>(m_cboGroup->GetCount()) - 1;
            m_cboGroup->SetSelection(item);
            m_shownGroupItem = item;
        } else {
            // Read now unless the list is that group as just read.
            if (item != m_shownGroupItem || m_origin.Kind() != records::Origin::Unlocker) {
                m_cboGroup->SetSelection(item);
                LoadCurrentGroup();
            }
            if (m_origin.Kind() == records::Origin::Unlocker)
                unlockerCount = m_listLocks->GetRowCount(RS_ALL);
        }
    }
    const std::string group = records::CurrentGroupText(CurrentGroup());
    ClearRows();
    m_listLocks->Freeze();
    for (std::size_t n = 0; n < snapshot.records.size(); ++n) {
        records::LockRecord record = snapshot.records[n];
        record.rowNumber = records::RowNumberText(n);
        record.group = group;
        InsertRecord(static_cast<int>(n), record);
    }
    m_listLocks->Thaw();
    m_origin.Restored(CurrentGroup(), snapshot.id, unlockerCount);
    SetLastOperation(wxString::Format(records::Ui("从历史记录载入 %d 条记录"),
                                      static_cast<int>(snapshot.records.size())));
    ValidateRecords();
    return true;
}
