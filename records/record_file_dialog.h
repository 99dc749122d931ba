// The record file as the operator chooses it: the file dialog's request, the
// chosen path as the C runtime opens it and as the log shows it. Shared by
// the record view and the history view.
#pragma once

#include "ui/prompts/prompts.h"
#include "records/record_file_io.h"

#include <string>

#include <wx/string.h>

namespace records {

// "vaultix.txt", "电子锁信息文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||", "txt".
prompts::FileRequest RecordFileRequest(wxWindow* parent, bool save);
// A path in the encoding the C runtime opens files by.
std::string FileNameOf(const wxString& path);
// A path as the log shows it: code page 936, or its UTF-8 bytes when code
// page 936 cannot hold it (the log line is still written).
std::string LogPathOf(const wxString& path);

// Tells the operator why an export file was not written; true when it was.
bool TellExportResult(wxWindow* parent, WriteFileResult result);

} // namespace records
