// The archive is its owner's alone. On POSIX its folder is 0700 and its files
// (the database and its -wal, -shm and -journal) 0600, whatever the umask; an
// archive left readable by others (the first versions made it 0755/0644) is
// made private when it is opened. Nothing here fails: what cannot be done
// shows when SQLite opens the file. Windows: nothing to do (the per-user
// folder is private already).
#pragma once

#include <string>

namespace history {

// Takes group and other access away from the folder when this user owns it.
void MakeFolderPrivate(const std::string& folder);

// Creates the database file 0600 when it is missing (SQLite then gives its
// -wal and -shm the same mode), and takes group and other access away from
// it and from those companions when this user owns them.
void MakeArchiveFilesPrivate(const std::string& path);

} // namespace history
