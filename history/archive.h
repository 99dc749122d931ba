// The record history: one SQLite file of snapshots (snapshot.h) and their
// records, every text a BLOB so code page 936 bytes come back unchanged.
// Opened in WAL mode; the schema carries its version and is migrated when
// opened. Every failure throws ArchiveError (sqlite_db.h).
#pragma once

#include "history/snapshot.h"
#include "history/sqlite_db.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace history {

// The schema this program writes.
inline constexpr int kSchemaVersion = 1;

struct ListFilter {
    std::optional<int> group;
    std::string text; // a part of a barcode or an authorization code (bytes)
    std::optional<std::int64_t> since;
    int limit = 10000;
};

// How much the archive keeps (stored in it).
struct RetentionLimits {
    int days = 365;
    std::int64_t maxBytes = std::int64_t{1} << 30;
};

struct PruneResult {
    int snapshots = 0; // removed
};

class Archive {
public:
    // Opens or creates the file and brings its schema up to date. Throws
    // ArchiveError when that fails or the file was written by a newer program.
    explicit Archive(const std::string& path);

    // Stores the snapshot with its records unless it is identical (action,
    // group texts, counts, file, records) to the newest one of the same group
    // and port; true when stored, and then s.id is set.
    bool Add(Snapshot& s);
    // Newest first, without their records (recordCount set).
    std::vector<Snapshot> List(const ListFilter& filter);
    // One snapshot with its records; nullopt when there is no such id.
    std::optional<Snapshot> Load(std::int64_t id);

    RetentionLimits Limits();
    void SetLimits(const RetentionLimits& limits);
    // Removes, oldest first, snapshots older than the day limit and then as
    // many as keep the file within its size limit; never the newest snapshot
    // of a group and port.
    PruneResult Prune(std::int64_t now);
    // The bytes the archive's pages in use take.
    std::int64_t UsedBytes();

    Database& Db() { return m_db; }

private:
    void Migrate();

    Database m_db;
};

} // namespace history
