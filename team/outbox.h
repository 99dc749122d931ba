// What the uploads take from the local archive: the snapshots not yet in the
// team archive. The program implements it over its own SQLite connection.
#pragma once

#include "history/snapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace team {

class Outbox {
public:
    virtual ~Outbox() = default;
    // Up to `limit` snapshot ids waiting to upload, oldest first.
    virtual std::vector<std::int64_t> Pending(int limit) = 0;
    // The snapshot with its records and UUID; nullopt when it is gone.
    virtual std::optional<history::Snapshot> Load(std::int64_t id) = 0;
    // Takes the id out of the outbox: the team archive has the snapshot.
    virtual void MarkUploaded(std::int64_t id) = 0;
    virtual std::int64_t PendingCount() = 0;
};

// Makes the outbox on the thread that will use it (an SQLite connection
// belongs to one thread). May throw; the worker then tries again later.
using OutboxFactory = std::function<std::unique_ptr<Outbox>()>;

} // namespace team
