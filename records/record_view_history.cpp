// CVaultixView and the record history: the snapshots it takes of what it
// reads, writes, imports, exports and deletes, and the restore of one.
#include "records/record_view.h"

#include "app/device_task.h"
#include "app/unlocker_bindings.h"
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

void CVaultixView::KeepSnapshot(history::Snapshot snapshot) {
    history_keeper::Keep(this, std::move(snapshot));
}

bool CVaultixView::ReadGroupForHistory(int group, std::vector<records::LockRecord>& rows) {
    // The list is the group as the unlocker holds it: nothing to read.
    if (m_faithfulCopy && !m_unsavedChanges && CurrentGroup() == group) {
        rows = GetRecords();
        return true;
    }
    transfer::UnlockerOperations* unlocker = FindUnlockerOperations();
    if (!unlocker)
        return false;
    transfer::GroupRecordsRead read;
    RunDeviceTask(this, wxString::Format(records::Ui("正在读取第 %d 组…"), group), [&] {
        read = transfer::ReadGroupRecords(*unlocker, group);
        return 0;
    });
    rows = std::move(read.rows);
    return read.status.Ok();
}

void CVaultixView::KeepAllGroupsBeforeDeletion(const std::vector<records::LockRecord>& all) {
    // Every listed group (an empty one too: its label), then any group that
    // only the records name; each group's rows numbered from 1.
    std::map<int, std::vector<records::LockRecord>> byGroup;
    std::vector<int> order;
    for (const records::GroupEntry& g : m_groups)
        if (byGroup.try_emplace(g.number).second)
            order.push_back(g.number);
    for (const records::LockRecord& r : all) {
        const int group = std::atoi(r.group.c_str());
        auto [at, added] = byGroup.try_emplace(group);
        if (added)
            order.push_back(group);
        records::LockRecord copy = r;
        copy.rowNumber = records::RowNumberText(at->second.size());
        at->second.push_back(std::move(copy));
    }
    for (int group : order)
        KeepSnapshot(MakeSnapshot(history::Action::Deleted, group, std::move(byGroup[group])));
}

bool CVaultixView::RestoreSnapshot(const history::Snapshot& snapshot) {
    if (!ConfirmDiscard())
        return false;
    if (snapshot.group) {
        int item = wxNOT_FOUND;
        for (unsigned n = 0; n < m_cboGroup->GetCount(); ++n)
            if (reinterpret_cast<std::intptr_t>(m_cboGroup->GetClientData(n)) == *snapshot.group)
                item = static_cast<int>(n);
        if (item == wxNOT_FOUND) {
            // The group is gone from the unlocker (deleted): a write makes it
            // again, and there is nothing in it to lose.
            FillGroupList({{*snapshot.group, snapshot.label, snapshot.groupCreated}});
            item = static_cast<int>(m_cboGroup->GetCount()) - 1;
            m_cboGroup->SetSelection(item);
            m_shownGroupItem = item;
            m_faithfulCopy = true;
        } else if (item != m_shownGroupItem) {
            m_cboGroup->SetSelection(item);
            LoadCurrentGroup();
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
    m_unsavedChanges = true;
    SetLastOperation(wxString::Format(records::Ui("从历史记录载入 %d 条记录"),
                                      static_cast<int>(snapshot.records.size())));
    ValidateRecords();
    return true;
}
