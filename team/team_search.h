// Finding snapshots in the team archive: whoever uploaded them, newest
// first, by any part of a barcode or an authorization code; and one of them
// back with its records, bytes unchanged.
#pragma once

#include "history/snapshot.h"

#include <libpq-fe.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace team {

struct TeamSnapshot {
    history::Snapshot snapshot; // id 0; uuid, operator and computer as the PC sent them
    std::string uploadedBy;     // the database role that uploaded it
    std::int64_t uploadedAt = 0;
};

struct TeamFilter {
    // Any part of a barcode or of an authorization code (code page 936
    // bytes); the part must lie within one of the two. Empty: every snapshot.
    std::string text;
    std::optional<int> group;
    std::optional<std::int64_t> since; // taken at or after (seconds since 1970)
    int limit = 1000;
};

// Newest first (the time taken on the PC), without records (recordCount
// set). Throws TeamError.
std::vector<TeamSnapshot> SearchTeam(PGconn* conn, const TeamFilter& filter);

// One snapshot with its records in their order; nullopt when there is no
// such UUID (or the text is not a UUID). Throws TeamError.
std::optional<TeamSnapshot> LoadTeamSnapshot(PGconn* conn, const std::string& uuid);

} // namespace team
