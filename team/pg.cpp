/*
 * Parameters are gathered as typed binary values and sent through PQexecParams, which is also
 * asked for binary results. Any status other than rows or command completion becomes a TeamError
 * classed by SQLSTATE and connection state. Integers cross as big-endian byte strings in both
 * directions, matching libpq's binary int4 and int8. Transaction issues its begin statement when
 * built and rolls back on destruction unless Commit ran first.
 */
#include "team/pg.h"

namespace team {

namespace {

// Type OIDs of the built-in types (pg_type.h is a server header).
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kUuid = 2950;

// Fills from the last byte backwards, eight bits per step: 258 with 4 bytes gives 00 00 01 02, and
// bits above `bytes` bytes are dropped.
std::string BigEndian(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

// Shifts each byte in from the right, so 00 00 01 02 reads back as 258; the cast to unsigned char
// keeps bytes of 0x80 and above from sign-extending.
std::uint64_t FromBigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char c : bytes)
        value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

// These are the SQLSTATE classes for connection exceptions (08), insufficient resources (53) and
// operator intervention (57P), where retrying later may help.
bool ConnectionClass(const std::string& state) {
    return state.starts_with("08") || state.starts_with("53") || state.starts_with("57P");
}

} // namespace

// Whitespace only sets a flag, and one space is written before the next visible character, so
// leading and trailing runs vanish and inner runs collapse: "a\n\n b\n" becomes "a b".
std::string OneLine(std::string_view message) {
    std::string line;
    bool space = false;
    for (const char c : message) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// The connection state is checked before the SQLSTATE, so a dropped connection is Unreachable even
// with a data-class code. Without a result, the message falls back to the connection's last error
// and the SQLSTATE is empty, which yields Failed unless the connection is bad.
TeamError ErrorOf(PGconn* conn, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string message = OneLine(primary ? primary : PQerrorMessage(conn));
    using Kind = TeamError::Kind;
    if (PQstatus(conn) == CONNECTION_BAD || ConnectionClass(sqlState))
        return TeamError(Kind::Unreachable, message, sqlState);
    if (sqlState.starts_with("22") || sqlState.starts_with("23"))
        return TeamError(Kind::Refused, message, sqlState);
    return TeamError(Kind::Failed, message, sqlState);
}

// The three vectors grow together, so index i of each describes the same parameter, and a null
// keeps an empty string so that positions stay aligned.
Params& Params::Add(Oid type, std::string value, bool null) {
    m_types.push_back(type);
    m_values.push_back(std::move(value));
    m_nulls.push_back(null);
    return *this;
}

Params& Params::Bytes(std::string_view value) {
    return Add(kBytea, std::string(value));
}
Params& Params::Text(std::string_view value) {
    return Add(kText, std::string(value));
}
Params& Params::Int32(std::int32_t value) {
    // The unsigned cast keeps the two's-complement bits, so -1 is sent as FF FF FF FF.
    return Add(kInt4, BigEndian(static_cast<std::uint32_t>(value), 4));
}
Params& Params::Int64(std::int64_t value) {
    return Add(kInt8, BigEndian(static_cast<std::uint64_t>(value), 8));
}
Params& Params::Uuid(std::string_view bytes16) {
    return Add(kUuid, std::string(bytes16));
}
Params& Params::NullInt32() {
    return Add(kInt4, {}, true);
}
Params& Params::NullInt64() {
    return Add(kInt8, {}, true);
}

// Each parameter goes in format 1 (binary) and the last argument asks for binary results. A null's
// pointer is nullptr, which libpq reads as SQL NULL. ErrorOf copies what it needs before the
// Result owner clears the failed result during unwinding.
Result Exec(PGconn* conn, const char* sql, const Params& params) {
    const std::size_t n = params.m_values.size();
    std::vector<const char*> values(n);
    std::vector<int> lengths(n);
    const std::vector<int> formats(n, 1);
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = params.m_nulls[i] ? nullptr : params.m_values[i].data();
        lengths[i] = static_cast<int>(params.m_values[i].size());
    }
    Result result(PQexecParams(conn, sql, static_cast<int>(n), params.m_types.data(), values.data(),
                               lengths.data(), formats.data(), 1));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw ErrorOf(conn, result.get());
    return result;
}

// PQexec may run several statements in one call and returns the last result, or the one that
// failed, which stops the rest.
void ExecScript(PGconn* conn, const char* sql) {
    Result result(PQexec(conn, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw ErrorOf(conn, result.get());
}

// The begin statement runs here; if it throws, no object exists and no rollback is sent.
Transaction::Transaction(PGconn* conn, const char* begin) : m_conn(conn) {
    ExecScript(conn, begin);
}

// The rollback's result is cleared and any failure is discarded, so the destructor does not throw.
Transaction::~Transaction() {
    if (m_open && PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

// m_open is cleared before COMMIT, so a failing COMMIT is not followed by a ROLLBACK from the
// destructor.
void Transaction::Commit() {
    m_open = false;
    ExecScript(m_conn, "COMMIT");
}

bool IsNull(const PGresult* result, int row, int column) {
    return PQgetisnull(result, row, column) != 0;
}

// The view points into the PGresult, so it is valid only while that result lives.
std::string_view BytesAt(const PGresult* result, int row, int column) {
    return {PQgetvalue(result, row, column),
            static_cast<std::size_t>(PQgetlength(result, row, column))};
}

// Narrowing to uint32 and then to int32 restores the sign: FF FF FF FF reads as -1.
std::int32_t Int32At(const PGresult* result, int row, int column) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(FromBigEndian(BytesAt(result, row, column))));
}

std::int64_t Int64At(const PGresult* result, int row, int column) {
    return static_cast<std::int64_t>(FromBigEndian(BytesAt(result, row, column)));
}

} // namespace team
