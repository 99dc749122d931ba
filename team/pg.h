// Thin ownership and call helpers over libpq. Every statement goes with
// parameters (binary, typed by OID) and comes back in binary form, so bytea
// values cross byte for byte and no value is ever spliced into SQL text.
#pragma once

#include "team/team_error.h"

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace team {

struct ConnectionCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

struct OptionsFreer {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
// What PQconninfoParse returns.
using ConninfoOptions = std::unique_ptr<PQconninfoOption, OptionsFreer>;

struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// A libpq or server message on one line: newlines and tabs become single
// spaces, the trailing newline goes.
std::string OneLine(std::string_view message);

// The error of a failed call on `conn`: Unreachable when the connection is
// gone or the server said so (SQLSTATE classes 08, 53, 57P0x), Refused for a
// data or integrity error (classes 22, 23), Failed otherwise.
TeamError ErrorOf(PGconn* conn, const PGresult* result);

// Parameter values in libpq's binary format.
class Params {
public:
    Params& Bytes(std::string_view value);  // bytea
    Params& Text(std::string_view value);   // text (UTF-8)
    Params& Int32(std::int32_t value);      // int4
    Params& Int64(std::int64_t value);      // int8
    Params& Uuid(std::string_view bytes16); // uuid, its 16 bytes
    Params& NullInt32();                    // a NULL int4
    Params& NullInt64();                    // a NULL int8

private:
    friend Result Exec(PGconn*, const char*, const Params&);
    Params& Add(Oid type, std::string value, bool null = false);

    std::vector<Oid> m_types;
    std::vector<std::string> m_values;
    std::vector<bool> m_nulls;
};

// One statement with parameters, results in binary; throws ErrorOf unless
// it succeeds (rows or a command).
Result Exec(PGconn* conn, const char* sql, const Params& params = Params());
// Statements without parameters (several may be given); throws ErrorOf.
void ExecScript(PGconn* conn, const char* sql);

// A transaction that rolls back unless committed (when the connection is
// still there to hear it).
class Transaction {
public:
    explicit Transaction(PGconn* conn, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    PGconn* m_conn;
    bool m_open = true;
};

// Binary result cells.
bool IsNull(const PGresult* result, int row, int column);
std::string_view BytesAt(const PGresult* result, int row, int column);
std::int32_t Int32At(const PGresult* result, int row, int column);
std::int64_t Int64At(const PGresult* result, int row, int column);

} // namespace team
