/*
 * Every call is forwarded to the one history archive opened at construction, and the factory puts
 * off that opening until whichever thread invokes it.
 */
#include "team/archive_outbox.h"

namespace team {

ArchiveOutbox::ArchiveOutbox(const std::string& path) : m_archive(path) {}

std::vector<std::int64_t> ArchiveOutbox::Pending(int limit) {
    return m_archive.PendingUploads(limit);
}

std::optional<history::Snapshot> ArchiveOutbox::Load(std::int64_t id) {
    return m_archive.Load(id);
}

void ArchiveOutbox::MarkUploaded(std::int64_t id) {
    m_archive.MarkUploaded(id);
}

std::int64_t ArchiveOutbox::PendingCount() {
    return m_archive.PendingUploadCount();
}

OutboxFactory ArchiveOutboxOf(const std::string& path) {
    // The path is captured by copy, so the factory stays usable after the caller's string is gone.
    return [path]() -> std::unique_ptr<Outbox> { return std::make_unique<ArchiveOutbox>(path); };
}

} // namespace team
