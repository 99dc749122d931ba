// The record history: one SQLite file of snapshots (snapshot.h) and their
// records, every text a BLOB so code page 936 bytes come back unchanged.
// Opened in WAL mode; the schema carries its version and is migrated when
// opened (schema.h). Every failure throws ArchiveError (sqlite_db.h).
#pragma once

#include "history/schema.h"
#include "history/snapshot.h"
#include "history/sqlite_db.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace history {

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

enum class OpenMode {
    // Creates the file when missing and brings it up to date; fails when the
    // file or its folder cannot be written.
    Write,
    // As Write when it can; otherwise read-only (ReadOnly() says so), for
    // browsing an archive on a read-only medium or of another user.
    Browse,
};

enum class Durability {
    // Survives a crash of the program; a power cut may take the last stores.
    Normal,
    // On disk before Add returns: the copy kept before a deletion is sent.
    OnDisk,
};

// A write to the unlocker in progress, noted before its first line so that a
// write cut off by a crash is told at the next start.
struct WriteNote {
    std::int64_t id = 0; // given by BeginWrite
    int group = 0;
    std::string port; // "COM3"
    int recordCount = 0;
    std::int64_t startedAt = 0; // seconds since 1970
    // The snapshot that holds the group as it stood before the write; kept
    // by pruning while the note is there.
    std::optional<std::int64_t> snapshotBefore;
};

class Archive {
public:
    // Opens (or, for writing, creates) the file and brings its schema up to
    // date. On POSIX the file and its -wal and -shm are made 0600 (the folder
    // is DefaultArchivePath's concern). Throws ArchiveError when that fails or
    // the file was written by a newer program.
    explicit Archive(const std::string& path, OpenMode mode = OpenMode::Write);

    // True when opened read-only (OpenMode::Browse of an archive that cannot
    // be written): every change throws ArchiveError.
    bool ReadOnly() const { return m_readOnly; }

    // Stores the snapshot with its records, a new UUID when it has none, and
    // puts it in the outbox; true when stored, and then s.id, s.uuid and
    // s.lastSeenAt are set. Not stored (false) when the archive holds it
    // already: a snapshot of the same UUID, or the newest one of the same
    // group and port when identical (action, group texts, counts, file,
    // records). That one is then seen again: its last-seen time moves on to
    // s.takenAt, and s.id, s.uuid and s.lastSeenAt are its own. Throws
    // ArchiveError for a UUID that is not one.
    bool Add(Snapshot& s, Durability durability = Durability::Normal);
    // Newest first, without their records (recordCount set).
    std::vector<Snapshot> List(const ListFilter& filter);
    // One snapshot with its records; nullopt when there is no such id.
    std::optional<Snapshot> Load(std::int64_t id);

    RetentionLimits Limits();
    void SetLimits(const RetentionLimits& limits);
    // Removes, least recently seen first, snapshots last seen before the day
    // limit and then as many as keep the file within its size limit. Never
    // removes the newest snapshot of a group and port, the snapshot before a
    // write still in the journal, nor (for size) a copy kept before a
    // deletion within the day limit.
    PruneResult Prune(std::int64_t now);
    // The bytes the archive's pages in use take.
    std::int64_t UsedBytes();

    // The outbox: snapshots not yet uploaded to the team archive, oldest
    // first. Every stored snapshot goes in; pruning takes it out too.
    std::vector<std::int64_t> PendingUploads(int limit);
    void MarkUploaded(std::int64_t id);
    std::int64_t PendingUploadCount();

    // The write journal. BeginWrite is on disk before it returns and gives
    // the note's id; EndWrite removes the note when the write ends (however
    // it ended). UnfinishedWrites lists the notes not removed, oldest first:
    // read at start, before any write of this run, they are the writes cut
    // off. Dismiss removes one once the operator has been told.
    std::int64_t BeginWrite(const WriteNote& note);
    void EndWrite(std::int64_t journalId);
    std::vector<WriteNote> UnfinishedWrites();
    void Dismiss(std::int64_t journalId);

    Database& Db() { return m_db; }

private:
    void RequireWritable() const;
    void RemoveNote(std::int64_t journalId);

    std::string m_path;
    bool m_readOnly = false;
    int m_schema = kSchemaVersion; // a read-only archive keeps the version it has
    std::unique_ptr<Database> m_connection;
    Database& m_db; // *m_connection
};

} // namespace history
