#include "history/archive.h"

#include <algorithm>
#include <string_view>

#include <sqlite3.h>

namespace history {

namespace {

const char* const kCreateSchema = R"(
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

constexpr const char* kSnapshotColumns =
    "id, taken_at, action, port, version, group_no, label, group_created, file_path, sent, "
    "accepted, record_count";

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

} // namespace

Archive::Archive(const std::string& path) : m_db(path, Database::Mode::ReadWrite) {
    if (sqlite3_create_function_v2(m_db.Handle(), "key_holds", 3,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   KeyHolds, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ArchiveError("cannot register the key search for " + path);
    // Pages freed by pruning go back to the file system. Only a file without
    // pages yet takes this as it is, so it comes before WAL mode, which
    // writes the first page.
    m_db.Execute("PRAGMA auto_vacuum=INCREMENTAL");
    // WAL: readers (the history view, quillon-cli) never wait for a writer.
    {
        Statement wal(m_db, "PRAGMA journal_mode=WAL");
        if (!wal.Step() || wal.Bytes(0) != "wal")
            throw ArchiveError("cannot use WAL mode for " + path);
    }
    m_db.Execute("PRAGMA synchronous=NORMAL");
    // The search reads every record: mapped pages spare a copy of each one
    // (less of a 32-bit program's address space).
    m_db.Execute(sizeof(void*) == 4 ? "PRAGMA mmap_size=268435456" : "PRAGMA mmap_size=1073741824");
    Migrate();
    if (m_db.QueryInt("PRAGMA auto_vacuum") == 0) {
        // Made by a version that asked for it too late: rebuilt once with it.
        // Busy now (another program writing), it is done at a later open;
        // the archive works the same without it.
        try {
            m_db.Execute("VACUUM");
        } catch (const ArchiveError&) {
        }
    }
}

void Archive::Migrate() {
    const std::int64_t version = m_db.QueryInt("PRAGMA user_version");
    if (version == kSchemaVersion)
        return;
    if (version > kSchemaVersion)
        throw ArchiveError("the archive was written by a newer program (schema " +
                           std::to_string(version) + ")");
    // Version 0: a new file.
    Transaction t(m_db);
    m_db.Execute(kCreateSchema);
    m_db.Execute("PRAGMA user_version=1");
    t.Commit();
}

bool Archive::Add(Snapshot& s) {
    const std::int64_t digest = DigestOf(s);
    Transaction t(m_db);
    {
        Statement last(m_db, "SELECT digest FROM snapshots WHERE port = ?1 AND group_no IS ?2 "
                             "ORDER BY id DESC LIMIT 1");
        last.Bind(1, s.port);
        BindGroup(last, 2, s.group);
        if (last.Step() && last.Int(0) == digest)
            return false;
    }

    Statement insert(m_db, "INSERT INTO snapshots (taken_at, action, port, version, group_no, "
                           "label, group_created, file_path, sent, accepted, record_count, "
                           "digest) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    insert.Bind(1, s.takenAt).Bind(2, std::int64_t{static_cast<int>(s.action)});
    insert.Bind(3, s.port).Bind(4, s.version);
    BindGroup(insert, 5, s.group);
    insert.Bind(6, s.label).Bind(7, s.groupCreated).Bind(8, s.filePath);
    insert.Bind(9, std::int64_t{s.sent}).Bind(10, std::int64_t{s.accepted});
    insert.Bind(11, static_cast<std::int64_t>(s.records.size())).Bind(12, digest);
    insert.Step();
    const std::int64_t id = m_db.LastInsertId();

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
    s.recordCount = static_cast<int>(s.records.size());
    return true;
}

std::vector<Snapshot> Archive::List(const ListFilter& filter) {
    std::string sql = std::string("SELECT ") + kSnapshotColumns +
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
        m_db,
        (std::string("SELECT ") + kSnapshotColumns + " FROM snapshots WHERE id = ?1").c_str());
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
