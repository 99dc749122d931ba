// The program's link to the team archive: the configured connection and the
// upload worker over the program's local archive. The local archive stays
// the primary store; a snapshot it keeps is uploaded on the worker's thread,
// so nothing here ever slows an operation down.
#pragma once

#include "team/team_settings.h"
#include "team/upload_worker.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace team {

class TeamLink {
public:
    // Starts uploading the outbox of the archive at `archivePath` to the
    // server `conninfo` names (nothing when it is empty). A string that does
    // not parse is kept as ConfigError. `onStatusChanged` runs on the
    // worker's thread.
    void Start(const std::string& conninfo, const std::string& archivePath,
               std::function<void()> onStatusChanged = {});
    void Stop();

    // The checked settings; nullopt when none are configured or they do not
    // parse (ConfigError then says why).
    const std::optional<TeamSettings>& Settings() const { return m_settings; }
    const std::string& ConfigError() const { return m_configError; }
    // Something new was kept: upload it now.
    void Notify();
    UploadStatus Status() const;

private:
    std::optional<TeamSettings> m_settings;
    std::string m_configError;
    std::unique_ptr<UploadWorker> m_worker;
};

// The program's one link.
TeamLink& ProgramTeamLink();

} // namespace team
