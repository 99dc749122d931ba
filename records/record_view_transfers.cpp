// CVaultixView: the operations that move records between the view and the
// unlocker, and the changes made by hand (manual entry, edits, deletion).
#include "records/record_view.h"

#include "ui/prompts/device_task.h"
#include "ui/prompts/prompts.h"
#include "ui/bindings/unlocker_bindings.h"
#include "history/history_keeper.h"
#include "oplog/oplog.h"
#include "records/cell_text.h"
#include "records/lock_record.h"
#include "records/record_rows.h"
#include "records/validation.h"
#include "text/cp936.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

#include <wx/app.h>
#include <wx/choice.h>

namespace {

// One run of the transfer rules through the main window's operations, on the
// worker thread of RunDeviceTask; nothing runs when the main window offers
// none, and the caller's outcome keeps its failed default.
void RunTransfer(wxWindow* view, const wxString& what,
                 const std::function<void(transfer::UnlockerOperations&)>& work,
                 CountedWork* counted = nullptr) {
    transfer::UnlockerOperations* unlocker = FindUnlockerOperations();
    if (!unlocker)
        return;
    RunDeviceTask(
        view, what,
        [unlocker, &work] {
            work(*unlocker);
            return 0;
        },
        counted);
}

wxString AppTitle() {
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Quillon");
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

// Added to a deletion question when the records could not be read first.
const char* const kNotKeptText =
    "读取解锁器中的记录失败，删除前无法存入历史记录：删除后将无法从历史记录恢复！";
// ... when some of its lines could not be read (printf: their count).
const char* const kIncompleteCopyText =
    "有 %d 行记录无法识别：存入历史记录的副本不完整，删除后这些记录将无法恢复！";
// ... when no history is kept (the reason follows, then "）").
const char* const kNothingKeptText = "历史记录不可用，删除前不会保存任何副本（";

void TellOutOfMemory(wxWindow* view) {
    prompts::Tell(records::Ui(transfer::kOutOfMemoryText), view);
}

// Before an operation that asks the operator first: an unlocker that is gone
// is told at once, instead of after a question that cannot lead anywhere.
bool TellWhenNotConnected(wxWindow* view, const char* failedText) {
    if (UnlockerConnected())
        return false;
    prompts::Tell(records::Ui(transfer::NotConnectedText(failedText).c_str()), view);
    return true;
}

} // namespace

void CVaultixView::OnReadLocks() {
    RefreshFromUnlocker();
}

void CVaultixView::RefreshFromUnlocker() {
    RefreshFromUnlocker(true);
}

void CVaultixView::RefreshFromUnlocker(bool askFirst) {
    if (askFirst && !ConfirmDiscard())
        return;
    m_cboGroup->Clear();
    m_groups.clear();
    m_shownGroupItem = wxNOT_FOUND;
    m_groupListRead = false;
    ClearRows();
    transfer::GroupListRead read;
    RunTransfer(this, records::Ui("正在读取分组…"),
                [&read](transfer::UnlockerOperations& u) { read = transfer::ReadGroupList(u); });
    if (read.status.outOfMemory) {
        TellOutOfMemory(this);
        return;
    }
    if (!read.status.Ok()) {
        SetLastOperation(wxString::Format(records::Ui("读取分组失败（%d）"), read.status.result));
        prompts::Tell(
            records::Ui(
                transfer::FailureText(transfer::kReadFailedText, read.status.result).c_str()),
            this);
        return;
    }
    m_groupListRead = true;
    const int groups = FillGroupList(read.groups);
    SetLastOperation(wxString::Format(records::Ui("读取 %d 个分组"), groups));
    if (m_cboGroup->GetCount() > 0)
        m_cboGroup->SetSelection(0);
    LoadCurrentGroup();
}

void CVaultixView::OnSelchangeGroup() {
    if (!ConfirmDiscard()) {
        m_cboGroup->SetSelection(m_shownGroupItem);
        return;
    }
    LoadCurrentGroup();
}

void CVaultixView::LoadCurrentGroup() {
    const std::optional<int> group = CurrentGroup();
    if (!group)
        return;
    ClearRows();
    m_shownGroupItem = m_cboGroup->GetSelection();
    m_origin.ReadFailed(group); // until the group is read
    if (*group < 0) {
        prompts::Tell(records::Ui("组号错误！"), this);
        return;
    }
    transfer::GroupRecordsRead read;
    RunTransfer(this, wxString::Format(records::Ui("正在读取第 %d 组…"), *group),
                [&read, group](transfer::UnlockerOperations& u) {
                    read = transfer::ReadGroupRecords(u, *group);
                });
    if (read.status.outOfMemory) {
        TellOutOfMemory(this);
        return;
    }
    if (!read.status.Ok()) {
        SetLastOperation(
            wxString::Format(records::Ui("读取第 %d 组失败（%d）"), *group, read.status.result));
        wxString failed = records::Ui(
            transfer::FailureText(transfer::kReadFailedText, read.status.result).c_str());
        if (read.status.tooLarge)
            failed << "\n" << records::Ui(transfer::kReplyTooLargeText);
        prompts::Tell(failed, this);
        return;
    }
    const int rows = FillLockRows(read.rows);
    m_origin.Read(*group, read.unreadableLines == 0);
    UpdateStatusLine();
    const std::optional<std::int64_t> kept =
        KeepSnapshot(MakeSnapshot(history::Action::Read, group, read.rows));
    if (m_origin.ReadWhole()) {
        m_readSnapshot = kept;
        m_readSnapshotGroup = *group;
        SetLastOperation(wxString::Format(records::Ui("读取第 %d 组，%d 条记录"), *group, rows));
        return;
    }
    // The operator must know that the list is not the whole group: a write
    // would replace the lines that are not shown.
    const int unreadable = static_cast<int>(read.unreadableLines);
    SetLastOperation(wxString::Format(records::Ui("读取第 %d 组，%d 条记录，%d 行无法识别"), *group,
                                      rows, unreadable));
    prompts::Tell(wxString::Format(records::Ui(transfer::kUnreadableLinesText), *group, unreadable),
                  this);
}

void CVaultixView::OnManualEntry() {
    const int index = m_listLocks->GetRowCount(RS_ALL);
    InsertRecord(index, records::MakeManualRecord(static_cast<std::size_t>(index), CurrentGroup(),
                                                  LocalNow()));
    // Green until the next validation, although its empty barcode is invalid.
    m_listLocks->SetCellBkColor(index, -1, records::kManualRowColour, true);
    m_origin.Changed();
    UpdateStatusLine();
}

void CVaultixView::OnCellEdited(GridNotifyEvent& event) {
    const int row = static_cast<int>(event.GetWParam());
    const int col = static_cast<int>(event.GetLParam());
    if (col == records::kColumnBarcode) {
        m_listLocks->SetCellText(row, records::kColumnCollectionTime,
                                 records::CellFromCp936(records::CollectionTimeText(LocalNow())));
        m_listLocks->SetCellText(row, records::kColumnCollectionMethod,
                                 records::CellFromCp936(records::ManualEntryText()));
    }
    m_origin.Changed();
    event.SetResult(ValidateRecords());
}

void CVaultixView::OnDeleteRecord() {
    const long row = m_listLocks->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) {
        prompts::AskView(this, records::Ui("请选择要删除的电子锁记录!"), records::Ui("提示"),
                         prompts::Buttons::Ok, prompts::Icon::Information);
        return;
    }
    const wxString question =
        wxString::Format(records::Ui("确定要删除电子锁[%s]吗？"),
                         m_listLocks->GetItemText(row, records::kColumnBarcode));
    if (prompts::AskView(this, question, records::Ui("确认"), prompts::Buttons::YesNo) !=
        prompts::Answer::Yes)
        return;
    m_listLocks->DeleteRow(static_cast<int>(row), true);
    RenumberRows();
    // The group on the unlocker still holds the record: a change to write.
    m_origin.Changed();
    UpdateStatusLine();
}

bool CVaultixView::ConfirmWrite(std::optional<int> group, std::size_t count) {
    // The write empties the group first: say what will be lost. When the
    // list is not the whole group, or is a restored copy, say so plainly and
    // default to No.
    const wxString groupText =
        group ? m_cboGroup->GetString(m_cboGroup->GetSelection()) : records::Ui("（未选择分组）");
    const int n = static_cast<int>(count);
    const records::Origin origin = m_origin.Kind();
    const bool readPartly =
        origin == records::Origin::None ||
        ((origin == records::Origin::Unlocker || origin == records::Origin::Edited) &&
         !m_origin.ReadWhole());
    wxString question;
    bool risky = false;
    if (group && origin == records::Origin::Restored) {
        const std::optional<int> held = m_origin.UnlockerCount();
        question = wxString::Format(records::Ui("确定要将历史记录中的 %d 条记录写入解锁器吗？"), n);
        question << (held ? wxString::Format(
                                records::Ui("解锁器中该分组现有的 %d 条记录将被替换。"), *held)
                          : records::Ui("无法读取解锁器中该分组现有的记录：写入会清空该分组，"
                                        "其中的记录将会丢失！"));
        risky = true;
    } else if (group && readPartly) {
        question = records::Ui("列表不是解锁器中该分组的完整副本（读取失败或有无法识别的记录）："
                               "写入会清空该分组，未显示在列表中的记录将会丢失！");
        risky = true;
    } else if (group && count == 0) {
        question = records::Ui("列表中没有记录：写入会清空解锁器中的该分组，其中的记录将会丢失！");
        risky = true;
    } else {
        question = wxString::Format(records::Ui("确定要将列表中的 %d 条记录写入解锁器吗？"), n);
        if (group)
            question << records::Ui("该分组中原有的记录将被替换。");
    }
    question << "\n" << groupText;
    if (risky)
        question << "\n" << records::Ui("确定要继续吗？");
    return prompts::AskView(this, question, records::Ui("确认"), prompts::Buttons::YesNo,
                            risky ? prompts::Icon::Warning : prompts::Icon::Question,
                            risky) == prompts::Answer::Yes;
}

void CVaultixView::OnWriteToUnlocker() {
    // A cell still being edited holds what the operator means to send.
    m_listLocks->EndCellEdit(true);
    if (ValidateRecords() > 0)
        return;
    if (TellWhenNotConnected(this, transfer::kWriteFailedText))
        return;
    const std::vector<records::LockRecord> rows = GetRecords(true);
    const std::optional<int> group = CurrentGroup();
    if (!ConfirmWrite(group, rows.size()))
        return;
    WriteLog(1, "%s", text::ToCp936(transfer::kWriteLogLine).c_str());
    const wxString what =
        wxString::Format(records::Ui("正在写入 %d 条记录…"), static_cast<int>(rows.size()));
    transfer::WriteOutcome outcome;
    outcome.total = static_cast<int>(rows.size());
    outcome.stoppedNoPort = true; // until the rule ran: no unlocker offered
    // The operator follows the count and may stop after the current record;
    // the lines on the wire are the same either way.
    CountedWork counted(outcome.total, records::Ui("已写入 %d / %d 条记录"),
                        group ? wxString::Format(records::Ui("正在读回第 %d 组以核对…"), *group)
                              : records::Ui("正在完成…"));
    transfer::WriteOptions options;
    options.afterLine = [&counted](std::size_t index, int) {
        counted.done = static_cast<int>(index) + 1;
        return !counted.stopRequested;
    };
    // Noted before the first line: a write cut off by a crash is told at the
    // next start, with the copy from before it.
    std::optional<std::int64_t> journal;
    if (group) {
        history::WriteNote note;
        note.group = *group;
        note.recordCount = outcome.total;
        note.startedAt = static_cast<std::int64_t>(std::time(nullptr));
        if (m_readSnapshotGroup == *group)
            note.snapshotBefore = m_readSnapshot;
        note.port = history_keeper::TheKeeper().Port();
        journal = history_keeper::BeginWrite(this, note);
    }
    bool ran = false;
    RunTransfer(
        this, what,
        [&](transfer::UnlockerOperations& u) {
            outcome = transfer::WriteGroup(u, group, rows, options);
            ran = true;
        },
        &counted);
    history_keeper::EndWrite(this, journal);
    if (ran) {
        // Every cell of the list sent, not only those of the write lines.
        history::Snapshot sent = MakeSnapshot(history::Action::Written, group, GetRecords());
        sent.sent = outcome.sent;
        sent.accepted = outcome.accepted;
        KeepSnapshot(std::move(sent));
    }
    SetLastOperation(
        wxString::Format(records::Ui("写入 %d 条，接受 %d 条"), outcome.sent, outcome.accepted));
    m_origin.Written(group, outcome.Succeeded(), !outcome.flushFailed && ran);
    UpdateStatusLine();
    if (!outcome.Succeeded()) {
        // The group on the unlocker no longer holds the list (or was not
        // emptied): the list stays work to be written or saved.
        prompts::Tell(records::Ui(transfer::WriteFailureHeadline(outcome)) + "\n" +
                          records::Ui(transfer::WriteProblemText(outcome, group).c_str()),
                      this);
        return;
    }
    prompts::Tell(records::Ui(transfer::kWriteSucceededText), this);
}

void CVaultixView::OnDeleteGroup() {
    const std::optional<int> group = CurrentGroup();
    if (!group || TellWhenNotConnected(this, transfer::kGroupDeleteFailedText) || !ConfirmDiscard())
        return;
    const CopyBeforeDeletion copy = CopyOfGroup(*group);
    if (!ConfirmDeletion(
            records::Ui("确定要删除选中的分组吗？删除分组会同时删除该分组中存储的所有电子锁记录！"),
            copy))
        return;
    int result = -1;
    RunTransfer(this, records::Ui("正在删除分组…"),
                [&result, group](transfer::UnlockerOperations& u) {
                    result = transfer::DeleteGroup(u, *group);
                });
    RefreshFromUnlocker(false);
    prompts::AskView(
        this,
        result >= 0
            ? records::Ui(transfer::kGroupDeletedText)
            : records::Ui(transfer::FailureText(transfer::kGroupDeleteFailedText, result).c_str()),
        AppTitle(), prompts::Buttons::Ok);
}

void CVaultixView::OnDeleteAllGroups() {
    if (TellWhenNotConnected(this, transfer::kAllGroupsDeleteFailedText) || !ConfirmDiscard())
        return;
    const CopyBeforeDeletion copy = CopyOfAllGroups();
    if (!ConfirmDeletion(records::Ui("确定要删除所有分组吗？执行该操作将删除所有电子锁记录！"),
                         copy))
        return;
    int result = -1;
    RunTransfer(this, records::Ui("正在删除所有分组…"), [&result](transfer::UnlockerOperations& u) {
        result = transfer::DeleteAllGroups(u);
    });
    RefreshFromUnlocker(false);
    prompts::AskView(
        this,
        result >= 0
            ? records::Ui(transfer::kAllGroupsDeletedText)
            : records::Ui(
                  transfer::FailureText(transfer::kAllGroupsDeleteFailedText, result).c_str()),
        AppTitle(), prompts::Buttons::Ok);
}

bool CVaultixView::ConfirmDeletion(const wxString& question, const CopyBeforeDeletion& copy) {
    const std::string off = history_keeper::WhyNothingIsKept();
    wxString asked = question;
    if (!off.empty())
        asked << "\n"
              << records::Ui(kNothingKeptText) << wxString::FromUTF8(off) << records::Ui("）");
    else if (!copy.read)
        asked << "\n" << records::Ui(kNotKeptText);
    else if (copy.unreadable > 0)
        asked << "\n"
              << wxString::Format(records::Ui(kIncompleteCopyText),
                                  static_cast<int>(copy.unreadable));
    // Enter and a stray click keep the records.
    if (prompts::AskView(this, asked, records::Ui("提示"), prompts::Buttons::YesNoCancel,
                         asked == question ? prompts::Icon::None : prompts::Icon::Warning,
                         true) != prompts::Answer::Yes)
        return false;
    if (!off.empty() || !copy.read)
        return true; // the operator was told that nothing will be kept
    // On disk before the deletion is sent.
    for (const history::Snapshot& snapshot : copy.snapshots) {
        const history::KeepOutcome kept =
            history_keeper::Keep(this, snapshot, history::Durability::OnDisk);
        if (kept.Kept())
            continue;
        const wxString again = records::Ui("删除前无法存入历史记录：") +
                               wxString::FromUTF8(kept.failure) + "\n" +
                               records::Ui("删除后将无法从历史记录恢复！仍要删除吗？");
        return prompts::AskView(this, again, records::Ui("提示"), prompts::Buttons::YesNo,
                                prompts::Icon::Warning, true) == prompts::Answer::Yes;
    }
    return true;
}

CVaultixView::CopyBeforeDeletion CVaultixView::CopyOfGroup(int group) {
    CopyBeforeDeletion copy;
    std::vector<records::LockRecord> rows;
    if (m_origin.IsUnlockersCopy(group)) {
        rows = GetRecords();
        copy.read = true;
    } else {
        transfer::GroupRecordsRead read;
        RunTransfer(this, wxString::Format(records::Ui("正在读取第 %d 组…"), group),
                    [&read, group](transfer::UnlockerOperations& u) {
                        read = transfer::ReadGroupRecords(u, group);
                    });
        copy.read = read.status.Ok();
        copy.unreadable = read.unreadableLines;
        rows = std::move(read.rows);
    }
    if (copy.read)
        copy.snapshots.push_back(MakeSnapshot(history::Action::Deleted, group, std::move(rows)));
    return copy;
}

CVaultixView::CopyBeforeDeletion CVaultixView::CopyOfAllGroups() {
    CopyBeforeDeletion copy;
    transfer::GroupRecordsRead all;
    RunTransfer(this, records::Ui("正在读取所有记录…"),
                [&all](transfer::UnlockerOperations& u) { all = transfer::ReadAllRecords(u); });
    copy.read = all.status.Ok();
    copy.unreadable = all.unreadableLines;
    if (!copy.read)
        return copy;
    copy.snapshots =
        history::SnapshotsByGroup(history::Action::Deleted, m_groups, std::move(all.rows));
    return copy;
}
