// The team archive's tables on the server, in their own schema "quillon":
// snapshots and their records (every code page 936 text as bytea, byte for
// byte), trigram indexes for searching any part of a barcode or code, and
// the role quillon_operator that operators' login roles are granted: it may
// add and read snapshots, never change or remove them.
#pragma once

#include <libpq-fe.h>

#include <cstdint>

namespace team {

// The schema this program sets up and writes to.
inline constexpr int kServerSchemaVersion = 1;

// Creates the schema or brings it up to date, in one transaction, and sets
// the privileges again (so a hand-made grant to UPDATE or DELETE is taken
// back). Run with the administrator's role: it must own the database and may
// create roles. Safe to run again and from two places at once. Returns the
// version the server had before (0: none). Throws TeamError, also for a
// schema newer than this program's.
int InitServer(PGconn* conn);

// The version of the schema on the server; 0 when it has none.
int ServerSchemaVersion(PGconn* conn);
// Throws TeamError (Failed) with what to do when the server has no schema.
void CheckServerReady(PGconn* conn);

// The administrator's retention: removes the snapshots (with their records)
// last seen more than `olderThanDays` days ago; returns how many. Throws
// std::invalid_argument for fewer than 1 day, TeamError when the server
// refuses (an operator's role).
std::int64_t Prune(PGconn* conn, int olderThanDays);

} // namespace team
