// CVaultixView: the operations that move records between the view and the
// unlocker, and the changes made by hand (manual entry, edits, deletion).
#include "records/record_view.h"

#include "app/device_task.h"
#include "app/prompts.h"
#include "app/unlocker_bindings.h"
#include "oplog/oplog.h"
#include "records/cell_text.h"
#include "records/lock_record.h"
#include "records/validation.h"
#include "records/write_text.h"
#include "text/cp936.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <new>

#include <wx/app.h>
#include <wx/choice.h>

namespace {

// Reply buffers, taken from the heap for one operation.
constexpr int kGroupReplySize = 131072;
constexpr int kLockReplySize = 262144;

// A zeroed buffer of `size` bytes; false when the heap refuses.
bool TakeBuffer(std::vector<char>& buffer, int size) {
    try {
        buffer.assign(static_cast<std::size_t>(size), '\0');
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The NUL-terminated reply text the library left in `buffer`.
std::string_view ReplyText(const std::vector<char>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin()));
}

// One library call through the main window's bindings, on the worker thread
// of RunDeviceTask; -1 when the main window has no bindings.
int CallUnlocker(wxWindow* view, const wxString& what,
                 const std::function<int(CUnlockerBindings&)>& call) {
    CUnlockerBindings* bindings = FindUnlockerBindings();
    if (!bindings)
        return -1;
    return RunDeviceTask(view, what, [bindings, &call] { return call(*bindings); });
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

void TellOutOfMemory(wxWindow* view) {
    prompts::Tell(records::Ui("内存不足!"), view);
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
    std::vector<char> buffer;
    if (!TakeBuffer(buffer, kGroupReplySize)) {
        TellOutOfMemory(this);
        return;
    }
    m_cboGroup->Clear();
    m_shownGroupItem = wxNOT_FOUND;
    ClearRows();
    const int result = CallUnlocker(this, records::Ui("正在读取分组…"), [&](CUnlockerBindings& b) {
        return b.UnlockerReadGroup(buffer.data(), kGroupReplySize);
    });
    if (result < 0) {
        SetLastOperation(wxString::Format(records::Ui("读取分组失败（%d）"), result));
        prompts::Tell(records::Ui("读取失败!"), this);
        return;
    }
    const int groups = FillGroupList(ReplyText(buffer));
    buffer = std::vector<char>();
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
    if (*group < 0) {
        prompts::Tell(records::Ui("组号错误！"), this);
        return;
    }
    std::vector<char> buffer;
    if (!TakeBuffer(buffer, kLockReplySize)) {
        TellOutOfMemory(this);
        return;
    }
    const int result =
        CallUnlocker(this, wxString::Format(records::Ui("正在读取第 %d 组…"), *group),
                     [&](CUnlockerBindings& b) {
                         return b.UnlockerReadByGroupExt(*group, buffer.data(), kLockReplySize);
                     });
    if (result < 0) {
        SetLastOperation(wxString::Format(records::Ui("读取第 %d 组失败（%d）"), *group, result));
        prompts::Tell(records::Ui("读取失败!"), this);
        return;
    }
    const int rows = FillLockRows(ReplyText(buffer));
    SetLastOperation(wxString::Format(records::Ui("读取第 %d 组，%d 条记录"), *group, rows));
}

void CVaultixView::OnManualEntry() {
    const int index = m_listLocks->GetRowCount(RS_ALL);
    InsertRecord(index, records::MakeManualRecord(static_cast<std::size_t>(index), CurrentGroup(),
                                                  LocalNow()));
    // Green until the next validation, although its empty barcode is invalid.
    m_listLocks->SetCellBkColor(index, -1, records::kManualRowColour, true);
    m_unsavedChanges = true;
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
    m_unsavedChanges = true;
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
    UpdateStatusLine();
}

void CVaultixView::OnWriteToUnlocker() {
    // A cell still being edited holds what the operator means to send.
    m_listLocks->EndCellEdit(true);
    if (ValidateRecords() > 0)
        return;
    WriteLog(1, "%s", text::ToCp936("写入电子锁信息到解锁器").c_str());
    const std::vector<records::LockRecord> rows = GetRecords(true);
    const int sent = static_cast<int>(rows.size());
    const wxString what = wxString::Format(records::Ui("正在写入 %d 条记录…"), sent);
    if (const std::optional<int> group = CurrentGroup()) {
        CallUnlocker(this, what,
                     [group](CUnlockerBindings& b) { return b.UnlockerFlushByGroup(*group); });
    }
    const std::string writeText = records::WriteText(rows);
    const int accepted = CallUnlocker(
        this, what, [&writeText](CUnlockerBindings& b) { return b.UnlockerWrite(writeText); });
    if (accepted < 0) {
        SetLastOperation(wxString::Format(records::Ui("写入 %d 条，失败（%d）"), sent, accepted));
        prompts::Tell(records::Ui("写入解锁器失败，请检查USB线，并重试！"), this);
        return;
    }
    SetLastOperation(wxString::Format(records::Ui("写入 %d 条，接受 %d 条"), sent, accepted));
    // Lines the unlocker did not take are lost work: only a full count is a success.
    if (accepted < sent) {
        prompts::Tell(
            records::Ui("写入解锁器失败，请检查USB线，并重试！") +
                wxString::Format(records::Ui("\n已接受 %d 条，共发送 %d 条"), accepted, sent),
            this);
        return;
    }
    m_unsavedChanges = false;
    prompts::Tell(records::Ui("写入解锁器成功！"), this);
}

void CVaultixView::OnDeleteGroup() {
    const std::optional<int> group = CurrentGroup();
    if (!group)
        return;
    if (prompts::AskView(
            this,
            records::Ui("确定要删除选中的分组吗？删除分组会同时删除该分组中存储的所有电子锁记录！"),
            records::Ui("提示"), prompts::Buttons::YesNoCancel) != prompts::Answer::Yes)
        return;
    const int result =
        CallUnlocker(this, records::Ui("正在删除分组…"),
                     [group](CUnlockerBindings& b) { return b.UnlockerDeleteGroup(*group); });
    RefreshFromUnlocker(false);
    prompts::AskView(this, records::Ui(result >= 0 ? "分组已删除！" : "删除分组失败！"), AppTitle(),
                     prompts::Buttons::Ok);
}

void CVaultixView::OnDeleteAllGroups() {
    if (prompts::AskView(
            this, records::Ui("确定要删除所有分组吗？执行该操作将删除所有电子锁记录！"),
            records::Ui("提示"), prompts::Buttons::YesNoCancel) != prompts::Answer::Yes)
        return;
    const int result = CallUnlocker(this, records::Ui("正在删除所有分组…"),
                                    [](CUnlockerBindings& b) { return b.UnlockerFlush(); });
    RefreshFromUnlocker(false);
    prompts::AskView(this,
                     records::Ui(result >= 0 ? "分组已全部删除！" : "删除所有分组时发生错误！"),
                     AppTitle(), prompts::Buttons::Ok);
}
