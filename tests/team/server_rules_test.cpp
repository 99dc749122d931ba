// What the server enforces: TLS that checks the server's name, operators who
// can add and read but never change or remove, an uploader that cannot be
// forged, PUBLIC with nothing; and the administrator's set-up (run again,
// from two places, refused when newer) and retention.
#include "team/connect.h"
#include "team/server_schema.h"
#include "team/team_search.h"
#include "team/uploader.h"
#include "history/uuid.h"
#include "tests/team/team_server.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <thread>

namespace {

using namespace team_test;

TEST(TeamServerTest, VerifyFullRefusesACertificateForAnotherName) {
    // One connection attempt: refusal is a substring of the expected error text, or nullptr when
    // the connect must succeed.
    struct Case {
        const char* what;
        Which server;
        const char* sslmode; // nullptr: the default
        const char* refusal; // nullptr: connects
    };
    const Case cases[] = {
        {"the right name", Which::Main, nullptr, nullptr},
        {"another name", Which::WrongName, nullptr, "does not match host name"},
        {"another name, verify-full written out", Which::WrongName, "verify-full",
         "does not match host name"},
        // Only a weaker mode written out gets past it (and is flagged).
        {"another name, verify-ca", Which::WrongName, "verify-ca", nullptr},
        {"another name, require", Which::WrongName, "require", nullptr},
        // The server takes TLS connections only.
        {"no TLS", Which::Main, "disable", "no encryption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Which::WrongName changes only the port, to the state file's wrong_port entry.
        std::string conninfo = Conninfo("op1", c.server);
        if (c.sslmode)
            conninfo += std::string(" sslmode=") + c.sslmode;
        const team::TeamSettings settings = team::ParseSettings(conninfo);
        // weakTls is set for any sslmode written out other than verify-full: require, verify-ca
        // and disable give true, no mode or verify-full give false.
        EXPECT_EQ(settings.weakTls, c.sslmode && std::string(c.sslmode) != "verify-full");
        // A refused connect throws TeamError; reaching the next line means it connected.
        try {
            const team::Connection conn = team::Connect(settings);
            EXPECT_FALSE(c.refusal) << "connected";
        } catch (const team::TeamError& e) {
            // An unexpected refusal fails and ends the whole test, not just this case.
            ASSERT_TRUE(c.refusal) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            // Every refusal, the name mismatch and the missing encryption alike, is reported as
            // Unreachable.
            EXPECT_EQ(e.kind(), team::TeamError::Kind::Unreachable);
        }
    }
}

TEST(TeamServerTest, OperatorsAddAndReadButNeverChangeOrRemove) {
    const history::Snapshot s = MakeSnapshot(Token(), 2);
    const team::Connection op1 = ConnectAs("op1");
    // A stored snapshot comes first, so the refused statements below have rows they could touch.
    ASSERT_EQ(team::Upload(op1.get(), s), team::UploadResult::Stored);

    // Each statement tries to change, remove or redefine something from op1's session; the
    // schema_version insert and the function replacement check that the schema itself is closed as
    // well as the data.
    const char* const refused[] = {
        "UPDATE quillon.snapshots SET operator = 'someone else'",
        "UPDATE quillon.records SET auth_code = ''",
        "DELETE FROM quillon.records",
        "DELETE FROM quillon.snapshots",
        "TRUNCATE quillon.records",
        "TRUNCATE quillon.snapshots CASCADE",
        "DROP TABLE quillon.records",
        "ALTER TABLE quillon.snapshots DISABLE TRIGGER snapshots_stamp_upload",
        "CREATE TABLE quillon.mine (a integer)",
        "INSERT INTO quillon.schema_version VALUES (2)",
        "CREATE OR REPLACE FUNCTION quillon.stamp_upload() RETURNS trigger "
        "LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        try {
            // ExecScript runs the SQL text as given, so DDL such as DROP and ALTER goes through it
            // too.
            team::ExecScript(op1.get(), sql);
            ADD_FAILURE() << "allowed";
        } catch (const team::TeamError& e) {
            // 42501: insufficient privilege; 42501 or "must be owner" (also 42501).
            EXPECT_EQ(e.sqlState(), "42501") << e.what();
        }
    }
    // Prune with a one-day limit is refused for an operator with the same privilege error.
    try {
        team::Prune(op1.get(), 1);
        ADD_FAILURE() << "an operator pruned";
    } catch (const team::TeamError& e) {
        EXPECT_EQ(e.sqlState(), "42501");
    }
    // Counts are read over an administrator connection, so they show the rows really left: one
    // snapshot and its two records.
    EXPECT_EQ(SnapshotsOnServer(s.uuid), 1);
    EXPECT_EQ(RecordsOnServer(s.uuid), 2);
}

TEST(TeamServerTest, TheUploaderIsTheSessionsRoleWhateverThePcSends) {
    const std::string uuid = NewUuid();
    const team::Connection op1 = ConnectAs("op1");
    // The row claims op2 as uploader and an old upload time; the server stores neither.
    team::Exec(op1.get(),
               "INSERT INTO quillon.snapshots (uuid, operator, computer, port, version, label, "
               "group_created, action, file_path, sent, accepted, record_count, taken_at, "
               "last_seen, uploaded_by, uploaded_at) VALUES ($1, 'x', 'x', '', '', '', '', 1, "
               "'', -1, -1, 0, now(), now(), 'op2', '2000-01-01')",
               team::Params().Uuid(*history::UuidBytes(uuid)));
    const std::optional<team::TeamSnapshot> stored = team::LoadTeamSnapshot(op1.get(), uuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uploadedBy, "op1");
    // 600 seconds: the stored upload time is within the last ten minutes, not the old time the row
    // sent.
    EXPECT_GT(stored->uploadedAt, std::time(nullptr) - 600);

    // Nor does a role switch change it: the session's login role counts.
    team::ExecScript(op1.get(), "SET ROLE quillon_operator");
    // An upload after SET ROLE still records op1, the login role, rather than quillon_operator.
    history::Snapshot s = MakeSnapshot(Token(), 1);
    ASSERT_EQ(team::Upload(op1.get(), s), team::UploadResult::Stored);
    EXPECT_EQ(team::LoadTeamSnapshot(op1.get(), s.uuid)->uploadedBy, "op1");
}

TEST(TeamServerTest, PrivilegesAreAddAndReadForOperatorsAndNothingForPublic) {
    const team::Connection admin = ConnectAs("quillon_admin");
    struct Case {
        const char* role;
        const char* table;
        const char* privilege;
        bool held;
    };
    // Operators get SELECT and INSERT on the two data tables and SELECT alone on schema_version;
    // public holds none of them.
    const Case cases[] = {
        {"quillon_operator", "quillon.snapshots", "SELECT", true},
        {"quillon_operator", "quillon.snapshots", "INSERT", true},
        {"quillon_operator", "quillon.snapshots", "UPDATE", false},
        {"quillon_operator", "quillon.snapshots", "DELETE", false},
        {"quillon_operator", "quillon.snapshots", "TRUNCATE", false},
        {"quillon_operator", "quillon.records", "SELECT", true},
        {"quillon_operator", "quillon.records", "INSERT", true},
        {"quillon_operator", "quillon.records", "UPDATE", false},
        {"quillon_operator", "quillon.records", "DELETE", false},
        {"quillon_operator", "quillon.records", "TRUNCATE", false},
        {"quillon_operator", "quillon.schema_version", "SELECT", true},
        {"quillon_operator", "quillon.schema_version", "INSERT", false},
        {"public", "quillon.snapshots", "SELECT", false},
        {"public", "quillon.snapshots", "INSERT", false},
        {"public", "quillon.records", "SELECT", false},
        {"public", "quillon.schema_version", "SELECT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.privilege + " " + c.table);
        // The boolean is cast to int4 so Int32At can read it as 1 or 0.
        const team::Result r =
            team::Exec(admin.get(), "SELECT has_table_privilege($1, $2, $3)::int4",
                       team::Params().Text(c.role).Text(c.table).Text(c.privilege));
        EXPECT_EQ(team::Int32At(r.get(), 0, 0), c.held ? 1 : 0);
    }
    // public cannot even connect to the quillon database.
    const team::Result connect = team::Exec(
        admin.get(), "SELECT has_database_privilege('public', 'quillon', 'CONNECT')::int4");
    EXPECT_EQ(team::Int32At(connect.get(), 0, 0), 0);
}

TEST(TeamServerTest, SetUpRunsAgainFromTwoPlacesRefusesNewerAndPrunes) {
    std::string database = "quillon_scratch_" + Token();
    // PostgreSQL folds unquoted names in CREATE DATABASE to lower case, so the upper-case Token is
    // lowered to keep the name ConnectAs uses the same.
    for (char& c : database)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const team::Connection admin = ConnectAs("quillon_admin");
    team::ExecScript(admin.get(), ("CREATE DATABASE " + database).c_str());
    {
        // Two administrators at once on a new database: one makes it, the
        // other finds it made.
        int first = -1, second = -1;
        // A second thread runs InitServer on its own connection at the same time as this one.
        std::thread other([&] {
            const team::Connection conn = ConnectAs("quillon_admin", database);
            second = team::InitServer(conn.get());
        });
        {
            const team::Connection conn = ConnectAs("quillon_admin", database);
            first = team::InitServer(conn.get());
        }
        other.join();
        // The results show InitServer reporting the schema version it found: 0 for whichever
        // created the schema, kServerSchemaVersion for the one that found it made.
        EXPECT_EQ(std::min(first, second), 0);
        EXPECT_EQ(std::max(first, second), team::kServerSchemaVersion);

        const team::Connection conn = ConnectAs("quillon_admin", database);
        // A third run on a database already set up reports the current version.
        EXPECT_EQ(team::InitServer(conn.get()), team::kServerSchemaVersion);
        EXPECT_EQ(team::ServerSchemaVersion(conn.get()), team::kServerSchemaVersion);

        // Retention: last seen 40 days ago goes with its records, 10 days stays.
        const std::int64_t now = std::time(nullptr);
        // Both are taken 50 days ago and differ only in last seen, so retention goes by last seen,
        // not by taken time.
        history::Snapshot old = MakeSnapshot(Token(), 4, 1, now - 50 * 86400);
        old.lastSeenAt = now - 40 * 86400;
        history::Snapshot recent = MakeSnapshot(Token(), 4, 1, now - 50 * 86400);
        recent.lastSeenAt = now - 10 * 86400;
        team::Upload(conn.get(), old);
        team::Upload(conn.get(), recent);
        // A limit of 0 days throws invalid_argument.
        EXPECT_THROW(team::Prune(conn.get(), 0), std::invalid_argument);
        // With 30 days: old was last seen 40 days ago and goes, recent 10 days ago stays, so Prune
        // reports 1.
        EXPECT_EQ(team::Prune(conn.get(), 30), 1);
        EXPECT_FALSE(team::LoadTeamSnapshot(conn.get(), old.uuid));
        EXPECT_EQ(team::LoadTeamSnapshot(conn.get(), recent.uuid)->snapshot.records.size(), 4u);
        const team::Result left = team::Exec(conn.get(), "SELECT count(*) FROM quillon.records");
        // Only recent's 4 records remain; old's 4 went with its snapshot.
        EXPECT_EQ(team::Int64At(left.get(), 0, 0), 4);

        // A schema from a newer program is left alone.
        team::ExecScript(conn.get(), "UPDATE quillon.schema_version SET version = version + 1");
        // After the stored version is raised by one, InitServer must throw and leave that version
        // as it is.
        try {
            team::InitServer(conn.get());
            ADD_FAILURE() << "a newer schema was taken";
        } catch (const team::TeamError& e) {
            EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
        }
        EXPECT_EQ(team::ServerSchemaVersion(conn.get()), team::kServerSchemaVersion + 1);
    }
    // WITH (FORCE) drops the database even if a session on it is still open.
    team::ExecScript(admin.get(), ("DROP DATABASE " + database + " WITH (FORCE)").c_str());

    // A database never set up says what to do.
    const team::Connection op1 = ConnectAs("op1", "postgres");
    EXPECT_EQ(team::ServerSchemaVersion(op1.get()), 0);
    try {
        team::CheckServerReady(op1.get());
        ADD_FAILURE() << "ready without a schema";
    } catch (const team::TeamError& e) {
        EXPECT_NE(std::string(e.what()).find("team init"), std::string::npos);
    }
}

} // namespace
