#include "settings/team_config.h"

#include <wx/config.h>

namespace team {

namespace {

constexpr char kKey[] = "Team/ConnInfo";

// The program's settings, by the names the program gives its application.
wxConfig ProgramSettings() {
    return wxConfig("Quillon", "Norvane-Harlo");
}

} // namespace

std::string ConfiguredConnInfo() {
    wxString value;
    ProgramSettings().Read(kKey, &value);
    return value.utf8_string();
}

bool StoreConnInfo(const std::string& conninfo) {
    wxConfig settings = ProgramSettings();
    const bool stored = conninfo.empty() ? settings.DeleteEntry(kKey) || !settings.HasEntry(kKey)
                                         : settings.Write(kKey, wxString::FromUTF8(conninfo));
    return settings.Flush() && stored;
}

} // namespace team
