// The outbox of the local record history (history/archive.h) as the uploads
// take it: the program and quillon-cli upload what their archive keeps.
#pragma once

#include "history/archive.h"
#include "team/outbox.h"

#include <string>

namespace team {

class ArchiveOutbox : public Outbox {
public:
    // Opens the archive at `path` (a connection of its own, for the thread
    // that makes it). Throws history::ArchiveError.
    explicit ArchiveOutbox(const std::string& path);

    std::vector<std::int64_t> Pending(int limit) override;
    std::optional<history::Snapshot> Load(std::int64_t id) override;
    void MarkUploaded(std::int64_t id) override;
    std::int64_t PendingCount() override;

private:
    history::Archive m_archive;
};

// Makes an ArchiveOutbox of `path` on the worker's thread.
OutboxFactory ArchiveOutboxOf(const std::string& path);

} // namespace team
