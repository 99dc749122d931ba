// Storing one snapshot of this PC's archive in the team archive.
#pragma once

#include "history/snapshot.h"

#include <libpq-fe.h>

namespace team {

enum class UploadResult {
    Stored,       // stored now, with all its records
    AlreadyThere, // an earlier upload of the same UUID had stored it
};

// Stores the snapshot with all its records in one transaction: the snapshot
// row first (ON CONFLICT (uuid) DO NOTHING), the records only when that row
// was new. An upload repeated after a crash or a lost answer is therefore
// stored once, and an interrupted one leaves nothing. The records go in as
// one binary COPY, their bytes unchanged. Throws TeamError: Refused (a UUID
// that is not one, a text the server cannot take), Unreachable (the
// connection is gone), Failed (no privilege, no schema).
UploadResult Upload(PGconn* conn, const history::Snapshot& snapshot);

} // namespace team
