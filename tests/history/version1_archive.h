// An archive as the first version left it: its schema SQL as it was, WAL
// mode set before anything else, and rows as its Add wrote them (copied from
// an archive of today, whose Add writes those columns the same way).
#pragma once

#include "history/archive.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace history_test {

inline const char* const kVersion1Sql = R"(
PRAGMA journal_mode=WAL; PRAGMA auto_vacuum=INCREMENTAL; BEGIN IMMEDIATE;
CREATE TABLE snapshots (id INTEGER PRIMARY KEY, taken_at INTEGER NOT NULL,
    action INTEGER NOT NULL, port BLOB NOT NULL, version BLOB NOT NULL, group_no INTEGER,
    label BLOB NOT NULL, group_created BLOB NOT NULL, file_path BLOB NOT NULL,
    sent INTEGER NOT NULL, accepted INTEGER NOT NULL, record_count INTEGER NOT NULL,
    digest INTEGER NOT NULL);
CREATE INDEX snapshots_by_group ON snapshots(port, group_no, id);
CREATE TABLE records (snapshot_id INTEGER NOT NULL, position INTEGER NOT NULL,
    row_number BLOB, grp BLOB, model BLOB, lock_state BLOB, collected_at BLOB, method BLOB,
    PRIMARY KEY (snapshot_id, position)) WITHOUT ROWID;
CREATE TABLE record_keys (snapshot_id INTEGER NOT NULL, position INTEGER NOT NULL,
    barcode_len INTEGER NOT NULL, keys BLOB NOT NULL,
    PRIMARY KEY (snapshot_id, position)) WITHOUT ROWID;
CREATE TABLE settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
PRAGMA user_version=1; COMMIT;
)";

// Makes `path` a version 1 archive of the snapshots (ids from 1) with a day
// limit of `days`. With `keepOpen` its connection stays open (its -wal and
// -shm with it).
inline void MakeVersion1Archive(const std::string& path, std::vector<history::Snapshot> snapshots,
                                int days, sqlite3** keepOpen = nullptr) {
    const std::string today = path + ".today";
    {
        history::Archive archive(today);
        for (history::Snapshot& s : snapshots)
            archive.Add(s);
        archive.SetLimits({days, std::int64_t{1} << 30});
    }
    const std::string copy = "ATTACH '" + today + "' AS today;" + R"(
INSERT INTO snapshots SELECT id, taken_at, action, port, version, group_no, label,
    group_created, file_path, sent, accepted, record_count, digest FROM today.snapshots;
INSERT INTO records SELECT * FROM today.records;
INSERT INTO record_keys SELECT * FROM today.record_keys;
INSERT INTO settings SELECT * FROM today.settings; DETACH today;)";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const std::string& sql : {std::string(kVersion1Sql), copy})
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    if (keepOpen)
        *keepOpen = db;
    else
        sqlite3_close(db);
}

} // namespace history_test
