// Emptying an outbox into the team archive: every pending snapshot uploaded
// once, oldest first, and marked uploaded only once the server has it.
#pragma once

#include "team/outbox.h"
#include "team/team_settings.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace team {

struct DrainCounts {
    int stored = 0;       // stored now
    int alreadyThere = 0; // an earlier upload had stored them (its answer was lost)
    int refused = 0;      // the server would not take them: left in the outbox
    int gone = 0;         // no longer in the local archive: taken out of the outbox
    std::string refusal;  // why the last refused one was refused
};

// Uploads what is pending until nothing is left but refused snapshots, or
// `stop` becomes true. A refused snapshot does not hold up the ones after
// it. Throws TeamError when the connection fails or the server refuses
// every upload (a privilege), and whatever the outbox throws.
DrainCounts DrainOutbox(PGconn* conn, Outbox& outbox, const std::atomic<bool>& stop);

struct SyncReport {
    DrainCounts counts;
    std::int64_t pending = 0; // still waiting afterwards
};

// quillon-cli team sync: connects, uploads everything pending now on the
// caller's thread, and reports the counts. Throws TeamError when the server
// cannot be reached or is not set up.
SyncReport SyncNow(const TeamSettings& settings, Outbox& outbox);

} // namespace team
