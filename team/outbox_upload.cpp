#include "team/outbox_upload.h"

#include "team/connect.h"
#include "team/server_schema.h"
#include "team/uploader.h"

#include <unordered_set>

namespace team {

namespace {

constexpr int kBatch = 100;

} // namespace

DrainCounts DrainOutbox(PGconn* conn, Outbox& outbox, const std::atomic<bool>& stop) {
    DrainCounts counts;
    // Ids handled in this drain: refused ones stay pending, and an outbox
    // that failed to take one out must not make this loop for ever.
    std::unordered_set<std::int64_t> handled;
    while (!stop) {
        // Handled ids that are still pending come first: ask for more.
        std::vector<std::int64_t> ids = outbox.Pending(kBatch + static_cast<int>(handled.size()));
        std::erase_if(ids, [&](std::int64_t id) { return handled.contains(id); });
        if (ids.empty())
            break;
        for (const std::int64_t id : ids) {
            if (stop)
                break;
            handled.insert(id);
            const std::optional<history::Snapshot> snapshot = outbox.Load(id);
            if (!snapshot) {
                outbox.MarkUploaded(id);
                ++counts.gone;
                continue;
            }
            try {
                if (Upload(conn, *snapshot) == UploadResult::Stored)
                    ++counts.stored;
                else
                    ++counts.alreadyThere;
                outbox.MarkUploaded(id);
            } catch (const TeamError& e) {
                if (e.kind() != TeamError::Kind::Refused)
                    throw;
                ++counts.refused;
                counts.refusal = e.what();
            }
        }
    }
    return counts;
}

SyncReport SyncNow(const TeamSettings& settings, Outbox& outbox) {
    const std::atomic<bool> never{false};
    SyncReport report;
    if (outbox.PendingCount() > 0) {
        const Connection conn = Connect(settings);
        CheckServerReady(conn.get());
        report.counts = DrainOutbox(conn.get(), outbox, never);
    }
    report.pending = outbox.PendingCount();
    return report;
}

} // namespace team
