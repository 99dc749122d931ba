// Archive: how much it keeps. The limits live in the archive itself, so the
// program and quillon-cli prune alike.
#include "history/archive.h"

#include <vector>

namespace history {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Pruned in steps of this many snapshots between size checks.
constexpr int kPruneStep = 16;

std::int64_t Setting(Database& db, const char* name, std::int64_t fallback) {
    Statement st(db, "SELECT value FROM settings WHERE name = ?1");
    st.Bind(1, std::string_view(name));
    return st.Step() ? st.Int(0) : fallback;
}

void SetSetting(Database& db, const char* name, std::int64_t value) {
    Statement st(db, "INSERT INTO settings (name, value) VALUES (?1, ?2) "
                     "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    st.Bind(1, std::string_view(name)).Bind(2, value);
    st.Step();
}

// The least recently seen snapshots last seen before `before`, at most
// `limit` of them, removed with their records and their place in the outbox.
// Never the newest of a group and port (what the group holds now, as far as
// the archive knows), the snapshot a write still in the journal started
// from, nor a copy kept before a deletion last seen from `keptDeletions` on.
int RemoveOldest(Database& db, std::int64_t before, std::int64_t keptDeletions, int limit) {
    Transaction t(db);
    Statement pick(db, "SELECT id FROM snapshots s WHERE last_seen < ?1 AND id < "
                       "(SELECT MAX(id) FROM snapshots n WHERE n.port = s.port AND "
                       "n.group_no IS s.group_no) "
                       "AND id NOT IN (SELECT snapshot_before FROM write_journal "
                       "WHERE snapshot_before IS NOT NULL) "
                       "AND NOT (action = ?2 AND last_seen >= ?3) "
                       "ORDER BY last_seen, id LIMIT ?4");
    pick.Bind(1, before).Bind(2, std::int64_t{static_cast<int>(Action::Deleted)});
    pick.Bind(3, keptDeletions).Bind(4, std::int64_t{limit});
    std::vector<std::int64_t> ids;
    while (pick.Step())
        ids.push_back(pick.Int(0));
    Statement dropRecords(db, "DELETE FROM records WHERE snapshot_id = ?1");
    Statement dropKeys(db, "DELETE FROM record_keys WHERE snapshot_id = ?1");
    Statement dropUpload(db, "DELETE FROM outbox WHERE snapshot_id = ?1");
    Statement dropSnapshot(db, "DELETE FROM snapshots WHERE id = ?1");
    for (std::int64_t id : ids)
        for (Statement* drop : {&dropRecords, &dropKeys, &dropUpload, &dropSnapshot}) {
            drop->Reset();
            drop->Bind(1, id).Step();
        }
    t.Commit();
    return static_cast<int>(ids.size());
}

} // namespace

RetentionLimits Archive::Limits() {
    RetentionLimits defaults;
    return {static_cast<int>(Setting(m_db, "prune_days", defaults.days)),
            Setting(m_db, "max_bytes", defaults.maxBytes)};
}

void Archive::SetLimits(const RetentionLimits& limits) {
    RequireWritable();
    Transaction t(m_db);
    SetSetting(m_db, "prune_days", limits.days);
    SetSetting(m_db, "max_bytes", limits.maxBytes);
    t.Commit();
}

std::int64_t Archive::UsedBytes() {
    return (m_db.QueryInt("PRAGMA page_count") - m_db.QueryInt("PRAGMA freelist_count")) *
           m_db.QueryInt("PRAGMA page_size");
}

PruneResult Archive::Prune(std::int64_t now) {
    RequireWritable();
    const RetentionLimits limits = Limits();
    PruneResult result;
    const std::int64_t cutoff = now - std::int64_t{limits.days} * kSecondsPerDay;
    while (int removed = RemoveOldest(m_db, cutoff, cutoff, 1000))
        result.snapshots += removed;
    while (UsedBytes() > limits.maxBytes) {
        const int removed = RemoveOldest(m_db, INT64_MAX, cutoff, kPruneStep);
        if (removed == 0)
            break; // only what is never pruned is left
        result.snapshots += removed;
    }
    if (result.snapshots > 0)
        m_db.Execute("PRAGMA incremental_vacuum");
    return result;
}

} // namespace history
