#include "records/record_file_dialog.h"

#include "records/cell_text.h"

namespace records {

prompts::FileRequest RecordFileRequest(wxWindow* parent, bool save) {
    return {parent, save, Ui("vaultix.txt"),
            Ui("电子锁信息文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||"), "txt"};
}

std::string FileNameOf(const wxString& path) {
    return std::string(path.mb_str(*wxConvFileName));
}

std::string LogPathOf(const wxString& path) {
    std::string bytes;
    if (!CellToCp936(path, bytes))
        bytes = path.utf8_string();
    return bytes;
}

} // namespace records
