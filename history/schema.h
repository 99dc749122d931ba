// The archive's tables and their versions. Version 1: snapshots, their
// records and search keys, settings. Version 2 adds to each snapshot its
// UUID, the time its content was last seen, the operator and the computer,
// and the tables of snapshots not yet uploaded (outbox) and of writes in
// progress (write_journal). A file is brought up to date when opened for
// writing; one that can only be read is read as it is.
#pragma once

#include "history/sqlite_db.h"

namespace history {

// The schema this program writes.
inline constexpr int kSchemaVersion = 2;

// Creates the tables of a new file or brings an older file's up to date, in
// one transaction (a program that opens the file at the same moment waits,
// then finds it done). Throws ArchiveError for a newer schema.
void MigrateSchema(Database& db);

// The version of a file opened read-only; throws ArchiveError when it is
// newer than this program's or the file holds no archive yet.
int ReadableSchema(Database& db);

} // namespace history
