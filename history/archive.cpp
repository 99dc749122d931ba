#include "history/archive.h"

#include "history/private_files.h"
#include "history/uuid.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sqlite3.h>

namespace history {

namespace {

// FNV-1a over every field with its length, so that fields cannot run into
// each other: what "identical" compares.
class Digest {
public:
    void Add(std::string_view bytes) {
        Add(static_cast<std::int64_t>(bytes.size()));
        for (unsigned char c : bytes)
            Mix(c);
    }
    void Add(std::int64_t value) {
        for (int i = 0; i < 8; ++i)
            Mix(static_cast<unsigned char>(value >> (8 * i)));
    }
    std::int64_t Value() const { return static_cast<std::int64_t>(m_hash); }

private:
    void Mix(unsigned char c) {
        m_hash ^= c;
        m_hash *= 1099511628211ull;
    }
    std::uint64_t m_hash = 14695981039346656037ull;
};

std::int64_t DigestOf(const Snapshot& s) {
    Digest d;
    d.Add(static_cast<std::int64_t>(s.action));
    d.Add(s.version);
    d.Add(s.label);
    d.Add(s.groupCreated);
    d.Add(s.filePath);
    d.Add(std::int64_t{s.sent});
    d.Add(std::int64_t{s.accepted});
    d.Add(static_cast<std::int64_t>(s.records.size()));
    for (const records::LockRecord& r : s.records)
        for (int col = 0; col < records::kColumnCount; ++col)
            d.Add(records::CellOf(r, col));
    return d.Value();
}

void BindGroup(Statement& st, int index, const std::optional<int>& group) {
    if (group)
        st.Bind(index, std::int64_t{*group});
    else
        st.BindNull(index);
}

// A read-only archive of version 1 has no UUIDs, last-seen times, operators
// or computers: its snapshots show as never seen again, by nobody noted.
std::string SnapshotColumns(int schema) {
    return std::string("id, taken_at, action, port, version, group_no, label, group_created, "
                       "file_path, sent, accepted, record_count, ") +
           (schema >= 2 ? "uuid, last_seen, operator, computer" : "'', taken_at, x'', x''");
}

Snapshot SnapshotOf(const Statement& st) {
    Snapshot s;
    s.id = st.Int(0);
    s.takenAt = st.Int(1);
    s.action = ActionOf(static_cast<int>(st.Int(2))).value_or(Action::Read);
    s.port = st.Bytes(3);
    s.version = st.Bytes(4);
    if (!st.IsNull(5))
        s.group = static_cast<int>(st.Int(5));
    s.label = st.Bytes(6);
    s.groupCreated = st.Bytes(7);
    s.filePath = st.Bytes(8);
    s.sent = static_cast<int>(st.Int(9));
    s.accepted = static_cast<int>(st.Int(10));
    s.recordCount = static_cast<int>(st.Int(11));
    s.uuid = st.Bytes(12);
    s.lastSeenAt = st.Int(13);
    s.operatorName = st.Bytes(14);
    s.computer = st.Bytes(15);
    return s;
}

// key_holds(keys, barcode_len, text): whether the text lies wholly in the
// barcode (the first barcode_len bytes of keys) or wholly in the code (the
// rest); a match across the two does not count. One pass over the bytes
// without copies: the search calls it once for each archived record.
void KeyHolds(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* keys = static_cast<const char*>(sqlite3_value_blob(args[0]));
    const std::string_view all(keys ? keys : "", static_cast<size_t>(sqlite3_value_bytes(args[0])));
    const auto* text = static_cast<const char*>(sqlite3_value_blob(args[2]));
    const std::string_view wanted(text ? text : "",
                                  static_cast<size_t>(sqlite3_value_bytes(args[2])));
    const size_t barcodeLength = std::min(
        all.size(), static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(args[1]))));
    bool holds = false;
    for (size_t at = all.find(wanted); at != std::string_view::npos && !holds;
         at = all.find(wanted, at + 1))
        holds = at + wanted.size() <= barcodeLength || at >= barcodeLength;
    sqlite3_result_int(context, holds ? 1 : 0);
}

// The snapshot the archive holds already as `s`: the one of its UUID, or the
// newest of its group and port when that one is identical.
std::optional<std::int64_t> StoredAlready(Database& db, const Snapshot& s, std::int64_t digest) {
    if (!s.uuid.empty()) {
        Statement known(db, "SELECT id FROM snapshots WHERE uuid = ?1");
        known.BindText(1, s.uuid);
        if (known.Step())
            return known.Int(0);
    }
    Statement last(db, "SELECT id, digest FROM snapshots WHERE port = ?1 AND group_no IS ?2 "
                       "ORDER BY id DESC LIMIT 1");
    last.Bind(1, s.port);
    BindGroup(last, 2, s.group);
    if (last.Step() && last.Int(1) == digest)
        return last.Int(0);
    return std::nullopt;
}

void RegisterKeySearch(Database& db) {
    if (sqlite3_create_function_v2(db.Handle(), "key_holds", 3,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   KeyHolds, nullptr, nullptr, nullptr) != SQLITE_OK)
        db.Fail("cannot register the key search");
    // The search reads every record: mapped pages spare a copy of each one
    // (less of a 32-bit program's address space).
    db.Execute(sizeof(void*) == 4 ? "PRAGMA mmap_size=268435456" : "PRAGMA mmap_size=1073741824");
}

std::unique_ptr<Database> OpenForWriting(const std::string& path) {
    MakeArchiveFilesPrivate(path);
    auto db = std::make_unique<Database>(path, Database::Mode::ReadWrite);
    if (db->IsReadOnly()) // SQLite opens a file it cannot write read-only
        throw ArchiveError(path + " can only be read", SQLITE_READONLY);
    RegisterKeySearch(*db);
    // Pages freed by pruning go back to the file system. Only a file without
    // pages yet takes this as it is, so it comes before WAL mode, which
    // writes the first page.
    db->Execute("PRAGMA auto_vacuum=INCREMENTAL");
    // WAL: readers (the history view, quillon-cli) never wait for a writer.
    {
        Statement wal(*db, "PRAGMA journal_mode=WAL");
        if (!wal.Step() || wal.Bytes(0) != "wal")
            throw ArchiveError("cannot use WAL mode for " + path);
    }
    db->Execute("PRAGMA synchronous=NORMAL");
    MigrateSchema(*db);
    if (db->QueryInt("PRAGMA auto_vacuum") == 0) {
        // Made by the first version, which asked for it too late: rebuilt
        // once with it. Busy now (another program writing), it is done at a
        // later open; the archive works the same without it.
        try {
            db->Execute("VACUUM");
        } catch (const ArchiveError&) {
        }
    }
    return db;
}

// Whether the write-ahead log is missing or empty, so that nothing is lost by
// reading the database file alone.
bool NoWriteAheadLog(const std::string& path) {
    const std::string wal = path + "-wal"; // UTF-8, as SQLite takes it
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(
        std::filesystem::path(std::u8string(wal.begin(), wal.end())), missing);
    return missing || size == 0;
}

// Read-only through the shared memory of other readers and writers; in a
// folder where that cannot be made, the file alone when its log is empty.
std::unique_ptr<Database> OpenForReading(const std::string& path, int& schema) {
    try {
        auto db = std::make_unique<Database>(path, Database::Mode::ReadOnly);
        RegisterKeySearch(*db);
        schema = ReadableSchema(*db);
        return db;
    } catch (const ArchiveError&) {
        if (!NoWriteAheadLog(path))
            throw;
    }
    auto db = std::make_unique<Database>(path, Database::Mode::Immutable);
    RegisterKeySearch(*db);
    schema = ReadableSchema(*db);
    return db;
}

// Failures that mean "cannot be written here" rather than "cannot be used".
bool CannotWrite(const ArchiveError& e) {
    const int primary = e.SqliteCode() & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

std::unique_ptr<Database> Open(const std::string& path, OpenMode mode, bool& readOnly,
                               int& schema) {
    std::optional<ArchiveError> notWritable;
    try {
        return OpenForWriting(path);
    } catch (const ArchiveError& e) {
        if (mode != OpenMode::Browse || !CannotWrite(e))
            throw;
        notWritable = e;
    }
    try {
        readOnly = true;
        return OpenForReading(path, schema);
    } catch (const ArchiveError& e) {
        // What the file itself says (a newer schema) counts; otherwise it
        // could not even be read, and the first reason is the clearer one.
        if (e.SqliteCode() == 0)
            throw;
        throw *notWritable;
    }
}

} // namespace

Archive::Archive(const std::string& path, OpenMode mode)
    : m_path(path), m_connection(Open(path, mode, m_readOnly, m_schema)), m_db(*m_connection) {}

void Archive::RequireWritable() const {
    if (m_readOnly)
        throw ArchiveError("the archive " + m_path + " can only be read", SQLITE_READONLY);
}

bool Archive::Add(Snapshot& s, Durability durability) {
    RequireWritable();
    if (!s.uuid.empty() && !IsUuid(s.uuid))
        throw ArchiveError("not a UUID: " + s.uuid);
    const std::int64_t digest = DigestOf(s);
    std::optional<FullSync> onDisk;
    if (durability == Durability::OnDisk)
        onDisk.emplace(m_db);
    Transaction t(m_db);
    if (const std::optional<std::int64_t> id = StoredAlready(m_db, s, digest)) {
        // Seen again: it stays current (retention counts from here), never
        // earlier than it was.
        Statement seen(m_db, "UPDATE snapshots SET last_seen = MAX(last_seen, ?1) WHERE id = ?2 "
                             "RETURNING uuid, last_seen");
        seen.Bind(1, s.takenAt).Bind(2, *id);
        if (!seen.Step())
            throw ArchiveError("snapshot " + std::to_string(*id) + " vanished");
        s.id = *id;
        s.uuid = seen.Bytes(0);
        s.lastSeenAt = seen.Int(1);
        seen.Reset(); // done before the commit
        t.Commit();
        // A commit that changed nothing writes nothing: the row, perhaps
        // stored without waiting for the disk, is put there now.
        if (onDisk)
            m_db.SyncWriteAheadLog();
        return false;
    }

    const std::string uuid = s.uuid.empty() ? NewUuid() : s.uuid;
    Statement insert(m_db, "INSERT INTO snapshots (taken_at, action, port, version, group_no, "
                           "label, group_created, file_path, sent, accepted, record_count, "
                           "digest, uuid, last_seen, operator, computer) VALUES (?1, ?2, ?3, ?4, "
                           "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?1, ?14, ?15)");
    insert.Bind(1, s.takenAt).Bind(2, std::int64_t{static_cast<int>(s.action)});
    insert.Bind(3, s.port).Bind(4, s.version);
    BindGroup(insert, 5, s.group);
    insert.Bind(6, s.label).Bind(7, s.groupCreated).Bind(8, s.filePath);
    insert.Bind(9, std::int64_t{s.sent}).Bind(10, std::int64_t{s.accepted});
    insert.Bind(11, static_cast<std::int64_t>(s.records.size())).Bind(12, digest);
    insert.BindText(13, uuid).Bind(14, s.operatorName).Bind(15, s.computer);
    insert.Step();
    const std::int64_t id = m_db.LastInsertId();

    Statement outbox(m_db, "INSERT INTO outbox (snapshot_id) VALUES (?1)");
    outbox.Bind(1, id).Step();

    Statement row(m_db, "INSERT INTO records VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Statement keys(m_db, "INSERT INTO record_keys VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t n = 0; n < s.records.size(); ++n) {
        const records::LockRecord& r = s.records[n];
        row.Reset();
        row.Bind(1, id).Bind(2, static_cast<std::int64_t>(n));
        row.Bind(3, r.rowNumber).Bind(4, r.group).Bind(5, r.model).Bind(6, r.lockState);
        row.Bind(7, r.collectionTime).Bind(8, r.collectionMethod);
        row.Step();
        keys.Reset();
        keys.Bind(1, id).Bind(2, static_cast<std::int64_t>(n));
        keys.Bind(3, static_cast<std::int64_t>(r.barcode.size())).Bind(4, r.barcode + r.authCode);
        keys.Step();
    }
    t.Commit();
    s.id = id;
    s.uuid = uuid;
    s.lastSeenAt = s.takenAt;
    s.recordCount = static_cast<int>(s.records.size());
    return true;
}

std::vector<Snapshot> Archive::List(const ListFilter& filter) {
    std::string sql = "SELECT " + SnapshotColumns(m_schema) +
                      " FROM snapshots WHERE (?1 IS NULL OR group_no = ?1) AND "
                      "(?2 IS NULL OR taken_at >= ?2)";
    if (!filter.text.empty())
        // A match in the barcode or in the code, never across the two.
        sql += " AND id IN (SELECT DISTINCT snapshot_id FROM record_keys "
               "WHERE key_holds(keys, barcode_len, ?3))";
    sql += " ORDER BY id DESC LIMIT ?4";
    Statement st(m_db, sql.c_str());
    BindGroup(st, 1, filter.group);
    if (filter.since)
        st.Bind(2, *filter.since);
    else
        st.BindNull(2);
    if (!filter.text.empty())
        st.Bind(3, filter.text);
    st.Bind(4, std::int64_t{filter.limit});
    std::vector<Snapshot> result;
    while (st.Step())
        result.push_back(SnapshotOf(st));
    return result;
}

std::optional<Snapshot> Archive::Load(std::int64_t id) {
    Statement head(
        m_db, ("SELECT " + SnapshotColumns(m_schema) + " FROM snapshots WHERE id = ?1").c_str());
    head.Bind(1, id);
    if (!head.Step())
        return std::nullopt;
    Snapshot s = SnapshotOf(head);
    Statement rows(m_db, "SELECT r.row_number, r.grp, r.model, r.lock_state, r.collected_at, "
                         "r.method, k.barcode_len, k.keys FROM records r JOIN record_keys k "
                         "USING (snapshot_id, position) WHERE snapshot_id = ?1 ORDER BY position");
    rows.Bind(1, id);
    while (rows.Step()) {
        records::LockRecord& r = s.records.emplace_back();
        r.rowNumber = rows.Bytes(0);
        r.group = rows.Bytes(1);
        r.model = rows.Bytes(2);
        r.lockState = rows.Bytes(3);
        r.collectionTime = rows.Bytes(4);
        r.collectionMethod = rows.Bytes(5);
        const std::string keys = rows.Bytes(7);
        const std::size_t barcodeLength =
            std::min(static_cast<std::size_t>(rows.Int(6)), keys.size());
        r.barcode = keys.substr(0, barcodeLength);
        r.authCode = keys.substr(barcodeLength);
    }
    return s;
}

} // namespace history
