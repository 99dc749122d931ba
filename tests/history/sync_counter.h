// Counts how often SQLite syncs a write-ahead log: while a SyncCounter lives
// it is SQLite's default file system layer, the real one's files with a
// counting xSync. What tells a commit that waits for the disk from one that
// does not.
#pragma once

#include <sqlite3.h>

#include <cstddef>

namespace history_test {

class SyncCounter {
public:
    SyncCounter() {
        s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *s_real;
        m_vfs.zName = "sync-counter";
        m_vfs.szOsFile = static_cast<int>(Offset() + sizeof(Extra));
        m_vfs.xOpen = Open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~SyncCounter() { sqlite3_vfs_register(s_real, 1), sqlite3_vfs_unregister(&m_vfs); }
    static int WalSyncs() { return s_syncs; }

private:
    // After the real file's bytes: its methods, and a copy with our xSync.
    struct Extra {
        const sqlite3_io_methods* real;
        sqlite3_io_methods counting;
        bool wal;
    };
    static std::size_t Offset() {
        return (static_cast<std::size_t>(s_real->szOsFile) + alignof(Extra) - 1) / alignof(Extra) *
               alignof(Extra);
    }
    static Extra& ExtraOf(sqlite3_file* file) {
        return *reinterpret_cast<Extra*>(reinterpret_cast<char*>(file) + Offset());
    }
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        const int result = s_real->xOpen(s_real, name, file, flags, out);
        if (result == SQLITE_OK && file->pMethods) {
            Extra& extra = ExtraOf(file);
            extra = {file->pMethods, *file->pMethods, (flags & SQLITE_OPEN_WAL) != 0};
            extra.counting.xSync = [](sqlite3_file* f, int syncFlags) {
                s_syncs += ExtraOf(f).wal;
                return ExtraOf(f).real->xSync(f, syncFlags);
            };
            file->pMethods = &extra.counting;
        }
        return result;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_real = nullptr;
    static inline int s_syncs = 0;
};

} // namespace history_test
