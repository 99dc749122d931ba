/*
 * Brings an archive's tables up to the schema this program writes, or checks the version of one
 * that will only be read. MigrateSchema reads user_version once without a lock for the common
 * up-to-date case, then again under BEGIN IMMEDIATE so that two processes opening the same file
 * cannot both migrate it. The version scripts run in order, each only for a file older than it,
 * and user_version is set in the same transaction, so a failure at any step rolls everything back
 * and leaves the old version in place.
 */
#include "history/schema.h"

#include "history/uuid.h"

#include <string>
#include <vector>

namespace history {

namespace {

// As the first version created it; never changed, so that every archive
// goes through the same steps.
const char* const kVersion1 = R"(
CREATE TABLE snapshots (
    id INTEGER PRIMARY KEY,
    taken_at INTEGER NOT NULL,
    action INTEGER NOT NULL,
    port BLOB NOT NULL,
    version BLOB NOT NULL,
    group_no INTEGER,
    label BLOB NOT NULL,
    group_created BLOB NOT NULL,
    file_path BLOB NOT NULL,
    sent INTEGER NOT NULL,
    accepted INTEGER NOT NULL,
    record_count INTEGER NOT NULL,
    digest INTEGER NOT NULL
);
CREATE INDEX snapshots_by_group ON snapshots(port, group_no, id);
CREATE TABLE records (
    snapshot_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    row_number BLOB, grp BLOB, model BLOB, lock_state BLOB, collected_at BLOB, method BLOB,
    PRIMARY KEY (snapshot_id, position)
) WITHOUT ROWID;
-- What the search reads, apart from the rest so that a scan of every record
-- stays narrow: the barcode followed by the authorization code.
CREATE TABLE record_keys (
    snapshot_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    barcode_len INTEGER NOT NULL,
    keys BLOB NOT NULL,
    PRIMARY KEY (snapshot_id, position)
) WITHOUT ROWID;
CREATE TABLE settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
)";

// Snapshots stored before this version were last seen when taken, by an
// operator on a computer nobody noted, and are all still to be uploaded.
const char* const kVersion2 = R"(
ALTER TABLE snapshots ADD COLUMN uuid TEXT;
ALTER TABLE snapshots ADD COLUMN last_seen INTEGER NOT NULL DEFAULT 0;
ALTER TABLE snapshots ADD COLUMN operator BLOB NOT NULL DEFAULT x'';
ALTER TABLE snapshots ADD COLUMN computer BLOB NOT NULL DEFAULT x'';
UPDATE snapshots SET last_seen = taken_at;
CREATE TABLE outbox (snapshot_id INTEGER PRIMARY KEY);
INSERT INTO outbox (snapshot_id) SELECT id FROM snapshots;
-- A write to the unlocker in progress: noted before its first line, removed
-- when it ends. A row found at start is a write cut off by a crash.
CREATE TABLE write_journal (
    id INTEGER PRIMARY KEY,
    group_no INTEGER NOT NULL,
    port BLOB NOT NULL,
    record_count INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    snapshot_before INTEGER
);
)";

// Two passes: the ids are collected and the SELECT is finalized before any UPDATE runs, so the
// table is never changed under its own open scan. The unique index is created only after every row
// has its own NewUuid, so a repeated UUID throws and rolls back the whole migration.
void GiveEveryRowAUuid(Database& db) {
    std::vector<std::int64_t> ids;
    {
        Statement pick(db, "SELECT id FROM snapshots WHERE uuid IS NULL");
        while (pick.Step())
            ids.push_back(pick.Int(0));
    }
    Statement set(db, "UPDATE snapshots SET uuid = ?1 WHERE id = ?2");
    for (std::int64_t id : ids) {
        // Reset also clears the bindings, so both parameters are bound again for each row.
        set.Reset();
        set.BindText(1, NewUuid()).Bind(2, id).Step();
    }
    db.Execute("CREATE UNIQUE INDEX snapshots_by_uuid ON snapshots(uuid)");
}

// Declared noreturn so that both version checks in MigrateSchema can call it without a return
// after it.
[[noreturn]] void RefuseNewer(std::int64_t version) {
    throw ArchiveError("the archive was written by a newer program (schema " +
                       std::to_string(version) + ")");
}

} // namespace

void MigrateSchema(Database& db) {
    // A file SQLite has just created reads 0 here, so a new file goes through both scripts.
    std::int64_t version = db.QueryInt("PRAGMA user_version");
    if (version == kSchemaVersion)
        return;
    if (version > kSchemaVersion)
        RefuseNewer(version);
    Transaction t(db);
    // Read again under the write lock: another process may have done it.
    version = db.QueryInt("PRAGMA user_version");
    // Returning here leaves the Transaction uncommitted; its destructor rolls back, which undoes
    // nothing because nothing was changed.
    if (version == kSchemaVersion)
        return;
    if (version > kSchemaVersion)
        RefuseNewer(version);
    // The steps add up: a file at 0 runs version 1 and then version 2, a file at 1 runs only
    // version 2.
    if (version < 1)
        db.Execute(kVersion1);
    if (version < 2) {
        db.Execute(kVersion2);
        GiveEveryRowAUuid(db);
    }
    // Written inside the transaction, so the version number and the tables it describes change
    // together or not at all.
    db.Execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    t.Commit();
}

// Never migrates; 0 means a file with no tables yet, which a read-only open cannot create.
int ReadableSchema(Database& db) {
    const std::int64_t version = db.QueryInt("PRAGMA user_version");
    if (version > kSchemaVersion)
        RefuseNewer(version);
    if (version < 1)
        throw ArchiveError("the file holds no archive yet and cannot be written");
    return static_cast<int>(version);
}

} // namespace history
