// CVaultixView: importing records with their authorization codes from a
// record file, and exporting the list to one.
#include "records/record_view.h"

#include "ui/prompts/device_task.h"
#include "ui/prompts/prompts.h"
#include "oplog/oplog.h"
#include "records/cell_text.h"
#include "records/lock_record.h"
#include "records/record_file.h"
#include "records/record_file_dialog.h"
#include "records/record_file_io.h"
#include "text/cp936.h"
#include "transfer/operator_texts.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <new>

using records::FileNameOf;
using records::LogPathOf;
using records::RecordFileRequest;

void CVaultixView::OnImportAuthCodes() {
    // The import replaces the list.
    if (!ConfirmDiscard())
        return;
    const wxString path = prompts::ChooseFile(RecordFileRequest(this, false));
    if (path.empty())
        return;
    // Read on a worker thread behind the progress dialog: a slow disk or a
    // large file never freezes the window. The log line follows once the
    // file was opened.
    std::string bytes;
    records::ReadFileResult result = records::ReadFileResult::CannotOpen;
    bool opened = false;
    bool outOfMemory = false;
    const std::string fileName = FileNameOf(path);
    RunDeviceTask(this, records::Ui("正在读取文件…"), [&] {
        try {
            result = records::ReadWholeFile(fileName, bytes, [&opened] { opened = true; });
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        return 0;
    });
    if (opened)
        WriteLog(1, text::ToCp936("从文件[%s]中导入电子锁授权信息").c_str(),
                 LogPathOf(path).c_str());
    if (outOfMemory) {
        prompts::Tell(records::Ui(transfer::kOutOfMemoryText), this);
        return;
    }
    switch (result) {
    case records::ReadFileResult::Missing:
    case records::ReadFileResult::CannotOpen:
        prompts::Tell(records::Ui("打开文件失败，无法导入电子锁授权信息！"), this);
        return;
    case records::ReadFileResult::NotRegularFile:
        // A pipe would block the window, a device would never end.
        prompts::Tell(records::Ui("所选的不是普通文件，无法导入电子锁授权信息！"), this);
        return;
    case records::ReadFileResult::TooLarge:
        prompts::Tell(
            wxString::Format(records::Ui("文件太大（超过 %d MiB），无法导入电子锁授权信息！"),
                             static_cast<int>(records::kMaxRecordFileBytes >> 20)),
            this);
        return;
    case records::ReadFileResult::ReadError:
        // The list stays as it was: it is emptied only for a file read whole.
        prompts::Tell(records::Ui("读取文件失败，无法导入电子锁授权信息！"), this);
        return;
    case records::ReadFileResult::Ok:
        break;
    }
    LoadImportText(bytes);
    history::Snapshot imported =
        MakeSnapshot(history::Action::Imported, CurrentGroup(), GetRecords());
    imported.filePath = path.utf8_string();
    KeepSnapshot(std::move(imported));
}

int CVaultixView::LoadImportText(std::string_view fileText) {
    const records::ImportResult parsed = records::ParseImportText(fileText, CurrentGroup());
    ClearRows();
    m_listLocks->Freeze();
    for (std::size_t n = 0; n < parsed.rows.size(); ++n)
        InsertRecord(static_cast<int>(n), parsed.rows[n].record);
    m_listLocks->Thaw();
    const int added = static_cast<int>(parsed.rows.size());
    m_origin.Imported(CurrentGroup());
    SetLastOperation(wxString::Format(records::Ui("导入 %d 条记录"), added));
    // A line that vanished unnoticed would be a record lost at the next write.
    if (!parsed.skippedLines.empty())
        prompts::Tell(wxString::FromUTF8(records::SkippedLinesText(parsed.skippedLines)), this);
    ValidateRecords();
    return added;
}

void CVaultixView::OnSaveToFile() {
    // A cell still being edited holds what the operator means to save.
    m_listLocks->EndCellEdit(true);
    if (ValidateRecords() > 0)
        return;
    const wxString path = prompts::ChooseFile(RecordFileRequest(this, true));
    if (path.empty())
        return;
    const std::vector<records::LockRecord> rows = GetRecords(true);
    const records::WriteFileResult result =
        records::WriteWholeFile(FileNameOf(path), records::ExportText(rows), [&path] {
            WriteLog(1, text::ToCp936("导出电子锁信息到文件[%s]").c_str(), LogPathOf(path).c_str());
        });
    if (!records::TellExportResult(this, result))
        return;
    m_origin.Exported();
    SetLastOperation(wxString::Format(records::Ui("导出 %zu 条记录"), rows.size()));
    history::Snapshot exported =
        MakeSnapshot(history::Action::Exported, CurrentGroup(), GetRecords());
    exported.filePath = path.utf8_string();
    KeepSnapshot(std::move(exported));
}
