// A thin owner of an SQLite connection and its statements: every failure
// becomes an ArchiveError carrying SQLite's message, every handle is closed
// by its destructor.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    // Opens (creating when `create`) the file; throws ArchiveError.
    Database(const std::string& path, bool create);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Execute(const char* sql);
    std::int64_t QueryInt(const char* sql);
    std::int64_t LastInsertId() const;
    sqlite3* Handle() const { return m_db; }
    [[noreturn]] void Fail(const char* what) const;

private:
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters from 1; text goes in as a BLOB, so bytes come back unchanged.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view bytes);
    Statement& BindNull(int index);
    // True while a row is there; false when done.
    bool Step();
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string Bytes(int column) const;

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void Commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace history
