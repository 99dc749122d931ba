/*
 * Wraps an SQLite connection (Database), its prepared statements (Statement), a BEGIN IMMEDIATE
 * transaction (Transaction) and a scope of synchronous=FULL (FullSync). Every failing call goes
 * through Database::Fail or throws directly, so callers see one ArchiveError carrying SQLite's
 * message and its extended result code. Statement and Transaction hold a reference to their
 * Database, which must outlive them; a FullSync made before a Transaction outlives it, so the
 * commit runs with FULL.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>

namespace history {

namespace {

// A file: URI for the path: '?', '#', '%' and every byte that is not
// printable ASCII percent-encoded (SQLite decodes them back to the UTF-8
// path). On Windows file:///C:/dir/file.
std::string UriOf(const std::string& path, const char* query) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
#ifdef _WIN32
    uri += "///";
#endif
    for (char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
#ifdef _WIN32
        if (c == '\\') {
            uri += '/';
            continue;
        }
#endif
        if (c > ' ' && c < 0x7F && c != '?' && c != '#' && c != '%') {
            uri += byte;
        } else {
            uri += '%';
            // The high four bits give the first hex digit and the low four bits the second.
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + query;
}

} // namespace

// ReadWrite may create the file; ReadOnly never does; Immutable needs SQLITE_OPEN_URI so that the
// immutable=1 parameter in the URI is read.
Database::Database(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = path;
    if (mode == Mode::ReadOnly)
        flags = SQLITE_OPEN_READONLY;
    if (mode == Mode::Immutable) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = UriOf(path, "immutable=1");
    }
    const int result = sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr);
    if (result != SQLITE_OK) {
        // The handle is null only when SQLite could not allocate it; otherwise it carries the
        // error and must still be closed.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        const int code = m_db ? sqlite3_extended_errcode(m_db) : result;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw ArchiveError("cannot open " + path + ": " + message, code);
    }
    // Extended codes from here on, so SqliteCode can tell apart cases such as a busy or a
    // read-only failure.
    sqlite3_extended_result_codes(m_db, 1);
    // Another process (the program, quillon-cli) may be writing: wait for it
    // rather than fail at once, but not forever.
    sqlite3_busy_timeout(m_db, 5000);
}

Database::~Database() {
    // sqlite3_close_v2 accepts a null handle and defers the close while statements are still open.
    sqlite3_close_v2(m_db);
}

void Database::Fail(const char* what) const {
    throw ArchiveError(std::string(what) + ": " + sqlite3_errmsg(m_db),
                       sqlite3_extended_errcode(m_db));
}

void Database::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text sqlite3_exec returns is more specific than the connection's message; it is
        // freed before the throw.
        const std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw ArchiveError(message, sqlite3_extended_errcode(m_db));
    }
}

std::int64_t Database::QueryInt(const char* sql) {
    Statement statement(*this, sql);
    // 0 when the query gives no row.
    return statement.Step() ? statement.Int(0) : 0;
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

void Database::SyncWriteAheadLog() {
    sqlite3_file* log = nullptr;
    // The journal pointer is the WAL file of the main database; the method table is null when that
    // file is not open.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        !log || !log->pMethods)
        throw ArchiveError("the archive has no write-ahead log open");
    if (const int result = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); result != SQLITE_OK)
        throw ArchiveError("cannot put the archive's write-ahead log on disk", result);
}

bool Database::IsReadOnly() const {
    return sqlite3_db_readonly(m_db, "main") == 1;
}

Statement::Statement(Database& db, const char* sql) : m_db(db) {
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        db.Fail("prepare");
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_db.Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view bytes) {
    // An empty BLOB, not NULL: "" comes back as "".
    static const char kEmpty = 0;
    // sqlite3_bind_blob64 binds NULL for a null data pointer, so empty input points at a static
    // byte instead.
    const char* data = bytes.empty() ? &kEmpty : bytes.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before Step.
    if (sqlite3_bind_blob64(m_stmt, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db.Fail("bind");
    return *this;
}

Statement& Statement::BindText(int index, std::string_view text) {
    if (sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        m_db.Fail("bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_db.Fail("bind");
    return *this;
}

bool Statement::Step() {
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Fail always throws, so no return value is needed after it.
    m_db.Fail("step");
}

void Statement::Reset() {
    // After this every parameter must be bound again; one left unbound is NULL at the next Step.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::Bytes(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // The blob pointer is null both for NULL and for a zero-length value; both come back as an
    // empty string.
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

Transaction::Transaction(Database& db) : m_db(db) {
    // IMMEDIATE takes the write lock at BEGIN, waiting up to the busy timeout, so a transaction
    // that reads and then writes cannot fail halfway with a busy lock upgrade.
    m_db.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Errors are ignored here: the destructor may run while an exception is already unwinding.
    if (!m_done)
        sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    m_db.Execute("COMMIT");
    // Set only after COMMIT succeeds; when COMMIT throws, the destructor still rolls back.
    m_done = true;
}

FullSync::FullSync(Database& db) : m_db(db) {
    m_db.Execute("PRAGMA synchronous=FULL");
}

FullSync::~FullSync() {
    // Cannot fail for a valid setting; nothing to report from a destructor.
    sqlite3_exec(m_db.Handle(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

} // namespace history
