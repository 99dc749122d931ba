// The program's archive: opened and pruned at start, then given every
// snapshot the record view takes. The archive never stops an operation: when
// it cannot be opened or written the operator is told once, the log says why,
// and the program works as before.
#pragma once

#include "history/snapshot.h"

#include <string>

class wxWindow;
namespace history {
class Archive;
}

namespace history_keeper {

// Opens the archive at `path` (the default path when empty) and prunes it;
// a failure is remembered and told at the first use.
void Open(const std::string& path = std::string());
void Close();

// The unlocker the snapshots come from (port, software version; code page
// 936), set at every connect.
void SetUnlocker(const std::string& port, const std::string& version);

// Stores the snapshot with the current time and unlocker; false when it was
// not stored (identical to the last one, or the archive failed).
bool Keep(wxWindow* parent, history::Snapshot snapshot);

// The open archive, or null when there is none (the failure told once).
history::Archive* Get(wxWindow* parent);
// Tells the failure of an archive operation (once), then closes the archive.
void Fail(wxWindow* parent, const std::string& why);

} // namespace history_keeper
