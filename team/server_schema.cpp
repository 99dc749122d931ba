/*
 * Creates, versions and checks the team archive's schema on the server. InitServer holds a
 * transaction-scoped advisory lock, makes sure the schema and its version table exist, runs each
 * migration above the stored version in order, records the new version and reapplies privileges,
 * all committed together. ServerSchemaVersion and CheckServerReady only read the version table.
 * Prune deletes old snapshots and relies on the records table's cascading foreign key to remove
 * their records.
 */
#include "team/server_schema.h"

#include "team/pg.h"

#include <stdexcept>
#include <string>

namespace team {

namespace {

// Version 1. Times are the PC's (seconds since 1970 as timestamptz);
// uploaded_by and uploaded_at are the server's, stamped by the trigger
// whatever the PC sent. The search indexes work on encode(..., 'escape'),
// an immutable text form of the bytes that keeps ASCII as it is: trigrams of
// barcodes and codes stay meaningful, and the search text goes through the
// same function.
constexpr const char* kVersion1 = R"sql(
CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA quillon;

CREATE TABLE quillon.snapshots (
    uuid uuid PRIMARY KEY,
    operator text NOT NULL,
    computer text NOT NULL,
    port bytea NOT NULL,
    version bytea NOT NULL,
    group_no integer,
    label bytea NOT NULL,
    group_created bytea NOT NULL,
    action integer NOT NULL,
    file_path text NOT NULL,
    sent integer NOT NULL,
    accepted integer NOT NULL,
    record_count integer NOT NULL,
    taken_at timestamptz NOT NULL,
    last_seen timestamptz NOT NULL,
    uploaded_by text NOT NULL DEFAULT session_user,
    uploaded_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX snapshots_taken_at ON quillon.snapshots (taken_at DESC);
CREATE INDEX snapshots_last_seen ON quillon.snapshots (last_seen);

CREATE TABLE quillon.records (
    snapshot uuid NOT NULL REFERENCES quillon.snapshots (uuid) ON DELETE CASCADE,
    position integer NOT NULL,
    row_number bytea NOT NULL,
    group_text bytea NOT NULL,
    barcode bytea NOT NULL,
    model bytea NOT NULL,
    lock_state bytea NOT NULL,
    auth_code bytea NOT NULL,
    collection_time bytea NOT NULL,
    collection_method bytea NOT NULL,
    PRIMARY KEY (snapshot, position)
);
CREATE INDEX records_barcode_search ON quillon.records
    USING gin (encode(barcode, 'escape') gin_trgm_ops);
CREATE INDEX records_auth_code_search ON quillon.records
    USING gin (encode(auth_code, 'escape') gin_trgm_ops);

CREATE FUNCTION quillon.stamp_upload() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.uploaded_by := session_user;
    NEW.uploaded_at := now();
    RETURN NEW;
END
$$;
CREATE TRIGGER snapshots_stamp_upload BEFORE INSERT ON quillon.snapshots
    FOR EACH ROW EXECUTE FUNCTION quillon.stamp_upload();
)sql";

// Entry i holds the script that takes the schema from version i to i+1, and the array's length
// follows kServerSchemaVersion, so raising that constant calls for a new script here.
constexpr const char* kMigrations[kServerSchemaVersion] = {kVersion1};

// Every run: operators add and read, nothing else; PUBLIC gets nothing, not
// even a connection to this database.
constexpr const char* kPrivileges = R"sql(
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quillon_operator') THEN
        CREATE ROLE quillon_operator NOLOGIN;
    END IF;
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO quillon_operator', current_database());
END
$$;
REVOKE ALL ON SCHEMA quillon FROM PUBLIC, quillon_operator;
REVOKE ALL ON ALL TABLES IN SCHEMA quillon FROM PUBLIC, quillon_operator;
REVOKE ALL ON FUNCTION quillon.stamp_upload() FROM PUBLIC, quillon_operator;
GRANT USAGE ON SCHEMA quillon TO quillon_operator;
GRANT SELECT ON quillon.schema_version TO quillon_operator;
GRANT SELECT, INSERT ON quillon.snapshots, quillon.records TO quillon_operator;
)sql";

// coalesce turns the max of an empty table into 0, so a table without a row reads as no schema;
// the max of an integer column stays int4, which matches Int32At's four bytes.
int VersionIn(PGconn* conn) {
    const Result result =
        Exec(conn, "SELECT coalesce(max(version), 0) FROM quillon.schema_version");
    return Int32At(result.get(), 0, 0);
}

} // namespace

int InitServer(PGconn* conn) {
    // The advisory lock taken below is transaction-scoped, so it is held until this transaction
    // commits or rolls back.
    Transaction transaction(conn);
    // Two administrators at once: the second waits and then finds it done.
    ExecScript(conn,
               "SELECT pg_advisory_xact_lock(hashtext('quillon schema'));"
               "SET LOCAL search_path = quillon, public;"
               "CREATE SCHEMA IF NOT EXISTS quillon;"
               "CREATE TABLE IF NOT EXISTS quillon.schema_version (version integer NOT NULL)");
    // The version is read after the lock, so a second caller sees what the first one committed.
    const int found = VersionIn(conn);
    // A newer schema is refused before any migration runs, and the exception leaves the
    // transaction to roll back.
    if (found > kServerSchemaVersion)
        throw TeamError(TeamError::Kind::Failed,
                        "the team archive was set up by a newer program (schema " +
                            std::to_string(found) + ", this program knows up to " +
                            std::to_string(kServerSchemaVersion) + ")");
    // For example, found 0 with kServerSchemaVersion 1 runs kMigrations[0] only, and found 1 runs
    // nothing.
    for (int version = found + 1; version <= kServerSchemaVersion; ++version)
        ExecScript(conn, kMigrations[version - 1]);
    // The table is emptied before the insert so that it holds exactly one row; when the schema is
    // already current, nothing is written here.
    if (found != kServerSchemaVersion) {
        ExecScript(conn, "DELETE FROM quillon.schema_version");
        Exec(conn, "INSERT INTO quillon.schema_version VALUES ($1)",
             Params().Int32(kServerSchemaVersion));
    }
    // Privileges come after the migrations because they name the tables and function that those
    // scripts create.
    ExecScript(conn, kPrivileges);
    transaction.Commit();
    // The version from before this call is returned, not the new one.
    return found;
}

int ServerSchemaVersion(PGconn* conn) {
    try {
        // Any other failure, including a lost connection or a denied read, is rethrown rather than
        // read as version 0.
        return VersionIn(conn);
    } catch (const TeamError& e) {
        if (e.sqlState() == "42P01" || e.sqlState() == "3F000") // no table, no schema
            return 0;
        throw;
    }
}

void CheckServerReady(PGconn* conn) {
    // Only version 0 is refused here; a schema newer than this program's passes the check.
    if (ServerSchemaVersion(conn) == 0)
        throw TeamError(TeamError::Kind::Failed,
                        "the team archive is not set up on this server yet: the administrator "
                        "runs quillon-cli team init");
}

std::int64_t Prune(PGconn* conn, int olderThanDays) {
    // A value of 0 or less would match nearly every snapshot, since last_seen would only have to
    // be older than now or later.
    if (olderThanDays < 1)
        throw std::invalid_argument("prune keeps at least the last day");
    // With 30, snapshots last seen more than 30 days before the server's now() are deleted, and
    // their records follow through ON DELETE CASCADE.
    const Result result = Exec(conn,
                               "DELETE FROM quillon.snapshots "
                               "WHERE last_seen < now() - make_interval(days => $1)",
                               Params().Int32(olderThanDays));
    // PQcmdTuples gives the number of deleted snapshot rows as text; records removed by the
    // cascade are not counted.
    return std::stoll(PQcmdTuples(result.get()));
}

} // namespace team
