/*
 * Gives the record file dialog its request, converts a chosen path for opening and for logging,
 * and reports export failures.
 */
#include "records/record_file_dialog.h"

#include "records/cell_text.h"

namespace records {

prompts::FileRequest RecordFileRequest(wxWindow* parent, bool save) {
    return {parent, save, Ui("vaultix.txt"),
            Ui("电子锁信息文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||"), "txt"};
}

std::string FileNameOf(const wxString& path) {
    // wxConvFileName is wx's converter for file names in the runtime's encoding.
    return std::string(path.mb_str(*wxConvFileName));
}

std::string LogPathOf(const wxString& path) {
    std::string bytes;
    // CellToCp936 fails when a character has no code page 936 form; the UTF-8 bytes are then
    // logged instead.
    if (!CellToCp936(path, bytes))
        bytes = path.utf8_string();
    return bytes;
}

// True only for Ok; each failure shows its own message first.
bool TellExportResult(wxWindow* parent, WriteFileResult result) {
    switch (result) {
    case WriteFileResult::CannotCreate:
        prompts::Tell(Ui("打开文件失败，无法导出电子锁信息！"), parent);
        return false;
    case WriteFileResult::WriteError:
        // The earlier file, if any, is left as it was.
        prompts::Tell(Ui("保存文件失败，电子锁信息未完整导出！"), parent);
        return false;
    case WriteFileResult::Ok:
        break;
    }
    return true;
}

} // namespace records
