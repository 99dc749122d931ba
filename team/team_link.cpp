/*
 * Holds at most one upload worker together with the settings it was built from. Start always stops
 * the previous worker first, so starting again with new settings replaces the worker rather than
 * adding one.
 */
#include "team/team_link.h"

#include "team/archive_outbox.h"

namespace team {

void TeamLink::Start(const std::string& conninfo, const std::string& archivePath,
                     std::function<void()> onStatusChanged) {
    Stop();
    if (conninfo.empty())
        return;
    try {
        // A parse failure leaves no worker and keeps the message for ConfigError.
        m_settings = ParseSettings(conninfo);
    } catch (const SettingsError& e) {
        m_configError = e.what();
        return;
    }
    m_worker = std::make_unique<UploadWorker>(*m_settings, ArchiveOutboxOf(archivePath),
                                              std::move(onStatusChanged));
}

void TeamLink::Stop() {
    m_worker.reset();
    m_settings.reset();
    m_configError.clear();
}

void TeamLink::Notify() {
    if (m_worker)
        m_worker->Notify();
}

UploadStatus TeamLink::Status() const {
    return m_worker ? m_worker->Status() : UploadStatus{};
}

// A function-local static, built on the first call.
TeamLink& ProgramTeamLink() {
    static TeamLink link;
    return link;
}

} // namespace team
