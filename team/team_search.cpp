#include "team/team_search.h"

#include "team/pg.h"
#include "history/uuid.h"

namespace team {

namespace {

constexpr const char* kColumns =
    "s.uuid, s.operator, s.computer, s.port, s.version, s.group_no, s.label, s.group_created, "
    "s.action, s.file_path, s.sent, s.accepted, s.record_count, "
    "extract(epoch FROM s.taken_at)::int8, extract(epoch FROM s.last_seen)::int8, "
    "s.uploaded_by, extract(epoch FROM s.uploaded_at)::int8";

// $1 the searched bytes. The trigram index narrows the records down by the
// text form of the bytes (LIKE with the wildcards of the search text
// escaped); position() then checks the bytes themselves, so that a part of
// an escape sequence ("\323" of the byte 0xD3) never counts as a match.
constexpr const char* kRecordHolds = R"sql(
    EXISTS (SELECT 1 FROM quillon.records r WHERE r.snapshot = s.uuid AND (
        (encode(r.barcode, 'escape') LIKE p.pattern AND position($1 IN r.barcode) > 0) OR
        (encode(r.auth_code, 'escape') LIKE p.pattern AND position($1 IN r.auth_code) > 0)))
)sql";

// The LIKE pattern of $1: its text form with LIKE's wildcards and escape
// character escaped (E'' strings mean the same whatever the server's
// standard_conforming_strings).
constexpr const char* kPattern = R"sql(
    (SELECT '%' || replace(replace(replace(encode($1, 'escape'),
        E'\\', E'\\\\'), '%', E'\\%'), '_', E'\\_') || '%' AS pattern) p
)sql";

TeamSnapshot SnapshotAt(const PGresult* r, int row) {
    TeamSnapshot t;
    history::Snapshot& s = t.snapshot;
    s.uuid = history::UuidText(BytesAt(r, row, 0));
    s.operatorName = BytesAt(r, row, 1);
    s.computer = BytesAt(r, row, 2);
    s.port = BytesAt(r, row, 3);
    s.version = BytesAt(r, row, 4);
    if (!IsNull(r, row, 5))
        s.group = Int32At(r, row, 5);
    s.label = BytesAt(r, row, 6);
    s.groupCreated = BytesAt(r, row, 7);
    s.action = history::ActionOf(Int32At(r, row, 8)).value_or(history::Action::Read);
    s.filePath = BytesAt(r, row, 9);
    s.sent = Int32At(r, row, 10);
    s.accepted = Int32At(r, row, 11);
    s.recordCount = Int32At(r, row, 12);
    s.takenAt = Int64At(r, row, 13);
    s.lastSeenAt = Int64At(r, row, 14);
    t.uploadedBy = BytesAt(r, row, 15);
    t.uploadedAt = Int64At(r, row, 16);
    return t;
}

} // namespace

std::vector<TeamSnapshot> SearchTeam(PGconn* conn, const TeamFilter& filter) {
    std::string sql = std::string("SELECT ") + kColumns + " FROM quillon.snapshots s, " + kPattern +
                      " WHERE ($2::int4 IS NULL OR s.group_no = $2) AND "
                      "($3::int8 IS NULL OR s.taken_at >= to_timestamp($3))";
    if (!filter.text.empty())
        sql += std::string(" AND ") + kRecordHolds;
    sql += " ORDER BY s.taken_at DESC, s.uuid LIMIT $4";

    Params params;
    params.Bytes(filter.text);
    if (filter.group)
        params.Int32(*filter.group);
    else
        params.NullInt32();
    if (filter.since)
        params.Int64(*filter.since);
    else
        params.NullInt64();
    params.Int32(filter.limit);
    const Result result = Exec(conn, sql.c_str(), params);
    std::vector<TeamSnapshot> found;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        found.push_back(SnapshotAt(result.get(), row));
    return found;
}

std::optional<TeamSnapshot> LoadTeamSnapshot(PGconn* conn, const std::string& uuid) {
    const std::optional<std::string> bytes = history::UuidBytes(uuid);
    if (!bytes)
        return std::nullopt;
    // One view of the server for both reads: a prune in between cannot leave
    // a snapshot without its records.
    Transaction transaction(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const Result head = Exec(
        conn,
        (std::string("SELECT ") + kColumns + " FROM quillon.snapshots s WHERE s.uuid = $1").c_str(),
        Params().Uuid(*bytes));
    if (PQntuples(head.get()) == 0)
        return std::nullopt;
    TeamSnapshot found = SnapshotAt(head.get(), 0);
    const Result rows = Exec(conn,
                             "SELECT row_number, group_text, barcode, model, lock_state, "
                             "auth_code, collection_time, collection_method "
                             "FROM quillon.records WHERE snapshot = $1 ORDER BY position",
                             Params().Uuid(*bytes));
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        records::LockRecord& r = found.snapshot.records.emplace_back();
        for (int column = 0; column < records::kColumnCount; ++column)
            records::CellOf(r, column) = BytesAt(rows.get(), row, column);
    }
    transaction.Commit();
    return found;
}

} // namespace team
