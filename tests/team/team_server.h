// The test server of the team archive (team_server.sh): CTest starts it once
// for all the tests (a fixture) and names its state file in
// QUILLON_TEAM_SERVER; a test program run by hand starts and stops its own.
// Either way the schema is set up and op1 and op2 are operators before the
// first test.
#pragma once

#include "history/snapshot.h"
#include "team/pg.h"

#include <chrono>
#include <functional>
#include <string>

namespace team_test {

enum class Which { Main, WrongName };

// "host=127.0.0.1 port=... dbname=quillon user=USER sslrootcert=CA", no sslmode.
std::string Conninfo(const std::string& user, Which which = Which::Main);
// A connection as `user` (quillon_admin, op1, op2) with verify-full.
team::Connection ConnectAs(const std::string& user, const std::string& database = "quillon");

// The main server down and up again, on the same port.
void StopMainServer();
void StartMainServer();

// A random UUID (version 4) and a random token that no other test uses.
std::string NewUuid();
std::string Token();

// A snapshot of `count` records whose barcodes are `prefix` + number and
// codes "CODE" + number + `prefix`.
history::Snapshot MakeSnapshot(const std::string& prefix, int count, int group = 1,
                               std::int64_t takenAt = 1700000000);

// How many snapshots of this UUID, and records of it, the server holds.
long SnapshotsOnServer(const std::string& uuid);
long RecordsOnServer(const std::string& uuid);

// Polls `done` every 20 ms up to `limit`; whether it became true.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace team_test
