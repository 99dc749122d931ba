// A thin owner of an SQLite connection and its statements: every failure
// becomes an ArchiveError carrying SQLite's message and result code, every
// handle is closed by its destructor.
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
    explicit ArchiveError(const std::string& what, int sqliteCode = 0)
        : std::runtime_error(what), m_sqliteCode(sqliteCode) {}
    // SQLite's extended result code; 0 when the failure is not SQLite's.
    int SqliteCode() const { return m_sqliteCode; }

private:
    int m_sqliteCode;
};

class Database {
public:
    enum class Mode {
        ReadWrite, // creates the file when missing
        ReadOnly,
        // Read-only without locks or the shared-memory file: for a file in a
        // folder that cannot be written, whose write-ahead log is empty.
        Immutable,
    };
    // Opens the file (a UTF-8 path); throws ArchiveError.
    Database(const std::string& path, Mode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Execute(const char* sql);
    std::int64_t QueryInt(const char* sql);
    std::int64_t LastInsertId() const;
    // Puts the write-ahead log on disk now, as a commit with synchronous=FULL
    // does: for a durable commit that had nothing to write.
    void SyncWriteAheadLog();
    // True when SQLite opened the file read-only (asked to, or it could not
    // be opened for writing).
    bool IsReadOnly() const;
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
    // As TEXT, for values compared as text (UUIDs).
    Statement& BindText(int index, std::string_view text);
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

// While it lives, commits wait until the write-ahead log is on disk
// (synchronous=FULL); NORMAL again afterwards. Made before the Transaction
// whose commit must be durable, so that it outlives it.
class FullSync {
public:
    explicit FullSync(Database& db);
    ~FullSync();
    FullSync(const FullSync&) = delete;
    FullSync& operator=(const FullSync&) = delete;

private:
    Database& m_db;
};

} // namespace history
