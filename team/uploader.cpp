#include "team/uploader.h"

#include "team/pg.h"
#include "history/uuid.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace team {

namespace {

constexpr const char* kInsertSnapshot =
    "INSERT INTO quillon.snapshots (uuid, operator, computer, port, version, group_no, label, "
    "group_created, action, file_path, sent, accepted, record_count, taken_at, last_seen) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, to_timestamp($14), "
    "to_timestamp($15)) ON CONFLICT (uuid) DO NOTHING RETURNING true";

constexpr const char* kCopyRecords =
    "COPY quillon.records (snapshot, position, row_number, group_text, barcode, model, "
    "lock_state, auth_code, collection_time, collection_method) FROM STDIN (FORMAT binary)";

// PostgreSQL's binary COPY stream: a signature, flags and an empty header
// extension; each row its field count and length-prefixed fields (network
// byte order); -1 at the end.
class BinaryCopy {
public:
    BinaryCopy() {
        m_data.append("PGCOPY\n\xFF\r\n\0", 11);
        Int32(0);
        Int32(0);
    }
    void Row(std::int16_t fields) { Int16(fields); }
    void Field(std::string_view bytes) {
        Int32(static_cast<std::int32_t>(bytes.size()));
        m_data.append(bytes);
    }
    void FieldInt32(std::int32_t value) {
        Int32(4);
        Int32(value);
    }
    const std::string& Finish() {
        Int16(-1);
        return m_data;
    }

private:
    void Int16(std::int16_t value) {
        const auto v = static_cast<std::uint16_t>(value);
        m_data += static_cast<char>(v >> 8);
        m_data += static_cast<char>(v & 0xFF);
    }
    void Int32(std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            m_data += static_cast<char>((v >> shift) & 0xFF);
    }

    std::string m_data;
};

void CopyRecords(PGconn* conn, const std::string& uuid, const history::Snapshot& snapshot) {
    BinaryCopy copy;
    for (std::size_t n = 0; n < snapshot.records.size(); ++n) {
        const records::LockRecord& r = snapshot.records[n];
        copy.Row(10);
        copy.Field(uuid);
        copy.FieldInt32(static_cast<std::int32_t>(n));
        for (int column = 0; column < records::kColumnCount; ++column)
            copy.Field(records::CellOf(r, column));
    }
    const std::string& data = copy.Finish();

    Result start(PQexec(conn, kCopyRecords));
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        throw ErrorOf(conn, start.get());
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        const std::size_t size = std::min(kChunk, data.size() - at);
        if (PQputCopyData(conn, data.data() + at, static_cast<int>(size)) != 1)
            throw ErrorOf(conn, nullptr);
    }
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw ErrorOf(conn, nullptr);
    Result end(PQgetResult(conn));
    // The COPY's own result, then nothing more.
    while (Result more{PQgetResult(conn)})
        ;
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        throw ErrorOf(conn, end.get());
}

} // namespace

UploadResult Upload(PGconn* conn, const history::Snapshot& s) {
    const std::optional<std::string> uuid = history::UuidBytes(s.uuid);
    if (!uuid)
        throw TeamError(TeamError::Kind::Refused,
                        "the snapshot has no valid UUID (\"" + s.uuid + "\")");

    Params row;
    row.Uuid(*uuid).Text(s.operatorName).Text(s.computer).Bytes(s.port).Bytes(s.version);
    if (s.group)
        row.Int32(*s.group);
    else
        row.NullInt32();
    row.Bytes(s.label).Bytes(s.groupCreated).Int32(static_cast<int>(s.action)).Text(s.filePath);
    row.Int32(s.sent).Int32(s.accepted).Int32(static_cast<std::int32_t>(s.records.size()));
    // A snapshot is seen at least when it is taken (a never-set last-seen
    // time must not make it the first one pruned).
    row.Int64(s.takenAt).Int64(std::max(s.takenAt, s.lastSeenAt));

    Transaction transaction(conn);
    const Result inserted = Exec(conn, kInsertSnapshot, row);
    if (PQntuples(inserted.get()) == 0)
        return UploadResult::AlreadyThere; // rolled back: nothing was written
    CopyRecords(conn, *uuid, s);
    transaction.Commit();
    return UploadResult::Stored;
}

} // namespace team
