// CVaultixView: the form, its layout, the group combo, the rows and their
// validation. The operations behind the buttons are in
// record_view_transfers.cpp.
#include "records/record_view.h"

#include "ui/toolkit/form_layout.h"
#include "ui/prompts/prompts.h"
#include "ui/toolkit/gui_button.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "records/cell_text.h"
#include "records/lock_record.h"
#include "records/record_rows.h"
#include "records/reply_text.h"
#include "records/validation.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// One control of template 137, in tab order; positions in dialog units.
enum class Kind { Button, List, Label, Combo };
// One row of the creation table: CreateControls converts x, y, w and h to pixels through
// DialogRect, and the id is what the constructor's bindings, OnSize and FindWindow look the
// control up by.
struct TemplateControl {
    int id;
    Kind kind;
    const char* text;
    int x, y, w, h;
};

// CreateControls walks this array in order, so the array order, not the ids, is the creation and
// tab order; a button added here also needs an entry in the constructor's command table to receive
// clicks.
constexpr TemplateControl kTemplate[] = {
    {IDC_SAVE_FILE, Kind::Button, "保存电子锁信息", 176, 173, 66, 14},
    {IDC_MANUAL_ENTRY, Kind::Button, "手工补录", 72, 173, 50, 14},
    {IDC_DELETE_RECORD, Kind::Button, "删除记录", 124, 173, 50, 14},
    {IDC_READ_LOCKS, Kind::Button, "读取电子锁信息", 7, 173, 62, 14},
    {IDC_IMPORT_AUTH_CODES, Kind::Button, "导入授权码", 262, 173, 54, 14},
    {IDC_RECORD_LIST, Kind::List, "", 13, 35, 384, 124},
    {IDC_WRITE_UNLOCKER, Kind::Button, "写入解锁器", 324, 173, 54, 14},
    {wxID_STATIC, Kind::Label, "请选择分组：", 13, 21, 46, 8},
    {IDC_GROUP_COMBO, Kind::Combo, "", 60, 19, 234, 72},
    {IDC_DELETE_GROUP, Kind::Button, "删除分组", 301, 18, 40, 14},
    {IDC_DELETE_ALL_GROUPS, Kind::Button, "全部删除", 348, 18, 40, 14},
};

// The bottom row of the resize rule, left to right; kGap leaves 100 pixels.
constexpr int kGap = -1;
// OnSize and ContentMinSize both walk this row; a kGap entry or an id with no window advances x by
// 100 pixels instead of placing a button.
constexpr int kBottomRow[] = {
    IDC_READ_LOCKS, IDC_MANUAL_ENTRY,      IDC_DELETE_RECORD, IDC_SAVE_FILE,
    kGap,           IDC_IMPORT_AUTH_CODES, IDC_WRITE_UNLOCKER};
// The buttons whose captions the initial update gives to the flat buttons.
constexpr int kFlatButtons[] = {IDC_DELETE_GROUP,      IDC_DELETE_ALL_GROUPS, IDC_MANUAL_ENTRY,
                                IDC_DELETE_RECORD,     IDC_WRITE_UNLOCKER,    IDC_READ_LOCKS,
                                IDC_IMPORT_AUTH_CODES, IDC_SAVE_FILE};
// Passed unchanged to SetStyleBorder for each flat button that OnInitialUpdate finds.
constexpr int kFlatBorderStyle = 3;
// Left, top, width and height in dialog units, used only when the box is created; OnSize later
// sizes the box in pixels.
constexpr int kGroupBoxDialog[] = {7, 7, 394, 160};

} // namespace

CVaultixView::CVaultixView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    CreateControls();
    // The panel starts at the form's size converted from dialog units, so it matches the current
    // font; the layout itself waits for OnInitialUpdate or a size event.
    SetSize(DialogRect(this, 0, 0, 408, 194).GetSize());
    Bind(wxEVT_SIZE, &CVaultixView::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &CVaultixView::OnCharHook, this);
    Bind(EVT_GRID_CELLEDITED, &CVaultixView::OnCellEdited, this);
    // A combo change goes through OnSelchangeGroup, which puts the old selection back when the
    // operator keeps unsaved work.
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeGroup(); }, IDC_GROUP_COMBO);
    // Maps each button id to its member handler; the table is local, so each handler is copied
    // into its own lambda below.
    const std::pair<int, void (CVaultixView::*)()> commands[] = {
        {IDC_MANUAL_ENTRY, &CVaultixView::OnManualEntry},
        {IDC_DELETE_RECORD, &CVaultixView::OnDeleteRecord},
        {IDC_READ_LOCKS, &CVaultixView::OnReadLocks},
        {IDC_WRITE_UNLOCKER, &CVaultixView::OnWriteToUnlocker},
        {IDC_DELETE_GROUP, &CVaultixView::OnDeleteGroup},
        {IDC_DELETE_ALL_GROUPS, &CVaultixView::OnDeleteAllGroups},
        {IDC_IMPORT_AUTH_CODES, &CVaultixView::OnImportAuthCodes},
        {IDC_SAVE_FILE, &CVaultixView::OnSaveToFile},
    };
    for (const auto& [id, handler] : commands)
        Bind(
            wxEVT_BUTTON, [this, handler = handler](wxCommandEvent&) { (this->*handler)(); }, id);
}

void CVaultixView::CreateControls() {
    // The group box first: it takes no focus, and the controls above it must
    // be drawn over it.
    const wxRect box = DialogRect(this, kGroupBoxDialog[0], kGroupBoxDialog[1], kGroupBoxDialog[2],
                                  kGroupBoxDialog[3]);
    m_groupBox = new wxStaticBox(this, wxID_STATIC, records::Ui("电子锁信息"), box.GetPosition(),
                                 box.GetSize());
    for (const TemplateControl& c : kTemplate) {
        const wxRect rect = DialogRect(this, c.x, c.y, c.w, c.h);
        const wxString text = records::Ui(c.text);
        switch (c.kind) {
        case Kind::Button:
            // Owned by the view; its clicks arrive by id (the constructor binds them).
            new CGuiButton(this, c.id, text, rect.GetPosition(), rect.GetSize());
            break;
        case Kind::List:
            // CreateControls dereferences m_listLocks after the loop, so the table must hold a
            // List entry; the status line takes the list's rectangle, placed 2 pixels below its
            // bottom.
            m_listLocks = new CGridListCtrl(this, c.id, &rect, kWsBorder | kLvsNoSortHeader);
            // The status line sits right under the list, in the same tab slot.
            m_statusLine = new wxStaticText(this, IDC_STATUS_LINE, wxString(),
                                            wxPoint(rect.x, rect.GetBottom() + 2),
                                            wxSize(rect.width, -1), wxST_NO_AUTORESIZE);
            break;
        case Kind::Label:
            new wxStaticText(this, c.id, text, rect.GetPosition(), rect.GetSize());
            break;
        case Kind::Combo:
            // A drop-down list: the item height is the font's, not the template's
            // drop-down extent.
            m_cboGroup = new wxChoice(this, c.id, rect.GetPosition(), wxSize(rect.width, -1));
            break;
        }
    }
    // Motion is bound on the list's inner area, whose coordinates are what HitTest in OnListMotion
    // expects.
    wxWindow* area = m_listLocks->GetListArea();
    area->Bind(wxEVT_MOTION, &CVaultixView::OnListMotion, this);
    m_listLocks->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        UpdateStatusLine();
        // Skip lets the list's own selection handling run after the status line refresh.
        event.Skip();
    });
}

void CVaultixView::OnInitialUpdate() {
    for (int id : kFlatButtons) {
        // dynamic_cast skips any id that is missing or is not a CGuiButton.
        if (auto* button = dynamic_cast<CGuiButton*>(FindWindow(id))) {
            button->SetCaption(button->GetLabel());
            button->SetStyleBorder(kFlatBorderStyle);
        }
    }
    ApplyFormBackground(this);
    m_listLocks->SetColumnSpec(records::CellFromCp936(records::RecordColumnSpec()));
    m_listLocks->ShowGridLines(true);
    m_listLocks->EnableCellEditing(true);
    m_listLocks->EnableHeaderSort(true);
    UpdateStatusLine();
    // OnSize is the only place the layout is computed, so it is run once here with the current
    // client size.
    const wxSize size = GetClientSize();
    wxSizeEvent resize(size, GetId());
    resize.SetEventObject(this);
    OnSize(resize);
}

void CVaultixView::OnSize(wxSizeEvent& event) {
    // Skip keeps the default size handling of the panel.
    event.Skip();
    const int cx = event.GetSize().x;
    const int cy = event.GetSize().y;
    int x = 5;
    int h = 0;
    // Buttons sit 10 pixels above the bottom edge, 5 pixels apart; h ends as the height of the
    // last button found (0 if none is found).
    for (int id : kBottomRow) {
        wxWindow* button = id == kGap ? nullptr : FindWindow(id);
        if (!button) {
            x += 100;
            continue;
        }
        const wxSize size = button->GetSize();
        h = size.y;
        button->Move(x, cy - h - 10);
        button->Refresh();
        x += size.x + 5;
    }
    // Example: cy = 400 with buttons 28 high puts them at y = 362 and gives the box a height of
    // 352, so its bottom is at 357; std::max keeps every size non-negative in a tiny window.
    m_groupBox->SetSize(5, 5, std::max(0, cx - 10), std::max(0, cy - h - 20));
    // The list gives the height of the status line up to it.
    const int statusHeight = m_statusLine->GetBestSize().y;
    const int listHeight = std::max(0, cy - h - 100 - statusHeight - 4);
    m_listLocks->SetSize(10, 80, std::max(0, cx - 20), listHeight);
    m_statusLine->SetSize(10, 80 + listHeight + 2, std::max(0, cx - 20), statusHeight);
}

// Uses the same terms as OnSize: the height is OnSize's list-height formula solved for cy, with
// the list given 100 DIP.
wxSize CVaultixView::ContentMinSize() const {
    // The bottom row side by side as OnSize places it.
    int width = 5;
    int buttonHeight = 0;
    for (int id : kBottomRow) {
        const wxWindow* button = id == kGap ? nullptr : FindWindow(id);
        if (!button) {
            width += 100;
            continue;
        }
        width += button->GetSize().x + 5;
        buttonHeight = button->GetSize().y;
    }
    // The top row stays at its template place, inside the group box.
    for (int id : {IDC_DELETE_GROUP, IDC_DELETE_ALL_GROUPS})
        if (const wxWindow* button = FindWindow(id))
            width = std::max(width, button->GetRect().GetRight() + 1 + 10);
    // A few rows of the list between the top row and the status line.
    const int listHeight = FromDIP(100);
    const int height = listHeight + buttonHeight + 100 + m_statusLine->GetBestSize().y + 4;
    return {width, height};
}

// Appends without clearing; the caller empties the combo and m_groups together so both stay in the
// same order. The group number is stored as the item's client data, which CurrentGroup reads back.
int CVaultixView::FillGroupList(const std::vector<records::GroupEntry>& groups) {
    int added = 0;
    for (const records::GroupEntry& group : groups) {
        m_cboGroup->Append(records::CellFromCp936(records::GroupComboText(group)),
                           reinterpret_cast<void*>(static_cast<std::intptr_t>(group.number)));
        m_groups.push_back(group);
        ++added;
    }
    return added;
}

// Freeze and Thaw batch the inserts into one redraw; validation runs afterwards, so an invalid row
// raises the count prompt once for the whole batch.
int CVaultixView::FillLockRows(const std::vector<records::LockRecord>& rows) {
    m_listLocks->Freeze();
    for (std::size_t n = 0; n < rows.size(); ++n)
        InsertRecord(static_cast<int>(n), rows[n]);
    m_listLocks->Thaw();
    ValidateRecords();
    return static_cast<int>(rows.size());
}

void CVaultixView::InsertRecord(int index, const records::LockRecord& record) {
    records::InsertRecordRow(*m_listLocks, index, record);
}

// Each listed column is converted into the field that CellOf maps it to; with transferFieldsOnly
// the other fields keep their defaults.
records::LockRecord CVaultixView::RecordAt(int row, bool transferFieldsOnly) const {
    // The fields of a write line or an export line: group, barcode, lock
    // state and authorization code.
    constexpr int kTransferColumns[] = {records::kColumnGroup, records::kColumnBarcode,
                                        records::kColumnLockState, records::kColumnAuthCode};
    constexpr int kAllColumns[] = {0, 1, 2, 3, 4, 5, 6, 7};
    records::LockRecord record;
    // kAllColumns reads columns 0 to 7; kTransferColumns reads only the four transfer columns.
    for (int col : transferFieldsOnly ? std::span<const int>(kTransferColumns)
                                      : std::span<const int>(kAllColumns))
        records::CellToCp936(m_listLocks->GetItemText(row, col), records::CellOf(record, col));
    return record;
}

std::vector<records::LockRecord> CVaultixView::GetRecords(bool transferFieldsOnly) const {
    std::vector<records::LockRecord> result;
    // Rows are read in display order, from 0 to the row count.
    const int rows = m_listLocks->GetRowCount(RS_ALL);
    result.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        result.push_back(RecordAt(row, transferFieldsOnly));
    return result;
}

namespace {

// The errors of one row's two checked cells: a character typed there that code
// page 936 cannot hold, or bytes read in that are not code page 936 text, make
// the field unrepresentable.
std::vector<records::FieldError> RowErrors(const CGridListCtrl& list, int row) {
    const wxString barcodeCell = list.GetItemText(row, records::kColumnBarcode);
    const wxString authCodeCell = list.GetItemText(row, records::kColumnAuthCode);
    std::string barcode;
    std::string authCode;
    records::Unrepresentable unrepresentable;
    // Either a failed conversion or raw bytes in the cell marks the field; the converted bytes are
    // still passed to CheckRecord.
    unrepresentable.barcode =
        !records::CellToCp936(barcodeCell, barcode) || records::HoldsRawBytes(barcodeCell);
    unrepresentable.authCode =
        !records::CellToCp936(authCodeCell, authCode) || records::HoldsRawBytes(authCodeCell);
    std::vector<records::FieldError> errors =
        records::CheckRecord(barcode, authCode, unrepresentable);
    // The lock state is converted separately and appended by CheckLockState to the same list,
    // after the barcode and authorization code errors.
    std::string lockState;
    records::CellToCp936(list.GetItemText(row, records::kColumnLockState), lockState);
    records::CheckLockState(lockState, errors);
    return errors;
}

} // namespace

// Rechecks every row, not only edited ones, and colours each row by the outcome. An empty list
// yields 0 and no prompt; any invalid row raises the prompt on every call, including the calls
// from save and write.
int CVaultixView::ValidateRecords() {
    const int rows = m_listLocks->GetRowCount(RS_ALL);
    int invalid = 0;
    for (int row = 0; row < rows; ++row) {
        const bool valid = RowErrors(*m_listLocks, row).empty();
        if (!valid)
            ++invalid;
        records::ColourRecordRow(*m_listLocks, row, valid);
    }
    // Stored before UpdateStatusLine so the line shows this count.
    m_invalidCount = invalid;
    UpdateStatusLine();
    if (invalid > 0)
        prompts::Tell(records::CellFromCp936(records::InvalidCountText(invalid)), this);
    return invalid;
}

wxString CVaultixView::RowErrorText(int row) const {
    // Guards callers passing a hit-test or selection index; an invalid row gets empty text, which
    // means no tool-tip and no status suffix.
    if (!m_listLocks->IsValidRow(row))
        return wxString();
    return records::CellFromCp936(records::FieldErrorsText(RowErrors(*m_listLocks, row)));
}

std::optional<int> CVaultixView::CurrentGroup() const {
    const int item = m_cboGroup->GetSelection();
    if (item == wxNOT_FOUND)
        return std::nullopt;
    // Returns the group number stored as client data, not the item index; nullopt when nothing is
    // selected, such as in an empty combo.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(m_cboGroup->GetClientData(item)));
}

void CVaultixView::ClearRows() {
    m_listLocks->DeleteRows(RS_ALL);
    // The origin and the invalid count are reset before the status refresh, so the line never
    // shows a count from the rows just removed.
    m_origin.Cleared();
    m_invalidCount = 0;
    UpdateStatusLine();
}

void CVaultixView::RenumberRows() {
    const int rows = m_listLocks->GetRowCount(RS_ALL);
    // Rewrites each row's number from its current index, which closes the gap left by a deleted
    // row.
    for (int row = 0; row < rows; ++row)
        m_listLocks->SetCellText(
            row, records::kColumnRowNumber,
            records::CellFromCp936(records::RowNumberText(static_cast<std::size_t>(row))));
}

bool CVaultixView::ConfirmDiscardChanges() {
    return ConfirmDiscard();
}

bool CVaultixView::ConfirmDiscard() {
    // Nothing unsaved: no question is asked.
    if (!m_origin.HoldsUnsavedWork())
        return true;
    // Only an explicit Yes discards the work.
    return prompts::AskView(this,
                            records::Ui("当前列表中有尚未写入解锁器或保存的修改，确定要放弃吗？"),
                            records::Ui("确认"), prompts::Buttons::YesNo, prompts::Icon::Question,
                            true) == prompts::Answer::Yes;
}

void CVaultixView::SetLastOperation(const wxString& text) {
    m_lastOperation = text;
    UpdateStatusLine();
}

wxString CVaultixView::GetStatusText() const {
    return m_statusLine->GetLabel();
}

void CVaultixView::UpdateStatusLine() {
    wxString status = wxString::Format(records::Ui("共 %d 条记录，%d 条有误"),
                                       m_listLocks->GetRowCount(RS_ALL), m_invalidCount);
    if (!m_lastOperation.empty())
        status << records::Ui("；上次操作：") << m_lastOperation;
    if (const std::string origin = m_origin.Describe(); !origin.empty())
        status << records::Ui("；列表：") << wxString::FromUTF8(origin);
    // For Unlocker or Edited origins the warning depends on whether the read was whole; with no
    // origin it appears when a combo group is marked as shown.
    const bool readPartly =
        (m_origin.Kind() == records::Origin::Unlocker || m_origin.Kind() == records::Origin::Edited)
            ? !m_origin.ReadWhole()
            : m_origin.Kind() == records::Origin::None && m_shownGroupItem != wxNOT_FOUND;
    if (readPartly)
        status << records::Ui("；列表不是该分组的完整副本");
    // Only the first selected row's errors are shown, with a 1-based number: row index 4 is
    // reported as row 5.
    const long selected = m_listLocks->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0) {
        const wxString errors = RowErrorText(static_cast<int>(selected));
        if (!errors.empty())
            status << records::Ui("；第 ") << (selected + 1) << records::Ui(" 行：") << errors;
    }
    m_statusLine->SetLabel(status);
}

void CVaultixView::OnListMotion(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const long row = m_listLocks->HitTest(event.GetPosition(), flags);
    // Any row outside the list gives an empty tip.
    const wxString tip = row >= 0 ? RowErrorText(static_cast<int>(row)) : wxString();
    wxWindow* area = m_listLocks->GetListArea();
    // Comparing before setting leaves the tool-tip untouched while the mouse moves within one row
    // or across valid rows.
    if (area->GetToolTipText() == tip)
        return;
    if (tip.empty())
        area->UnsetToolTip();
    else
        area->SetToolTip(tip);
}

void CVaultixView::OnCharHook(wxKeyEvent& event) {
    // The row is treated as being edited when a cell editor is open or any text control has focus.
    const bool editing =
        m_listLocks->IsCellEditing() || dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr;
    const int key = event.GetKeyCode();
    // F5 reads even while editing.
    if (key == WXK_F5 && event.GetModifiers() == wxMOD_NONE) {
        OnReadLocks();
        return;
    }
    // Delete is held back while editing, so it removes characters in the editor instead of a
    // record.
    if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && event.GetModifiers() == wxMOD_NONE &&
        !editing) {
        OnDeleteRecord();
        return;
    }
    if (event.GetModifiers() == wxMOD_CONTROL && (key == 'S' || key == 'I')) {
        if (key == 'S')
            OnSaveToFile();
        else
            OnImportAuthCodes();
        return;
    }
    // Unhandled keys are skipped on to the focused control.
    event.Skip();
}
