// Archive: how much it keeps. The limits live in the archive itself, so the
// program and quillon-cli prune alike.
#include "history/archive.h"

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

// The oldest snapshots that are not the newest of their group and port,
// older than `before`, at most `limit` of them; removed with their records.
int RemoveOldest(Database& db, std::int64_t before, int limit) {
    Transaction t(db);
    Statement pick(db, "SELECT id FROM snapshots s WHERE taken_at < ?1 AND id < "
                       "(SELECT MAX(id) FROM snapshots n WHERE n.port = s.port AND "
                       "n.group_no IS s.group_no) ORDER BY id LIMIT ?2");
    pick.Bind(1, before).Bind(2, std::int64_t{limit});
    Statement dropRecords(db, "DELETE FROM records WHERE snapshot_id = ?1");
    Statement dropKeys(db, "DELETE FROM record_keys WHERE snapshot_id = ?1");
    Statement dropSnapshot(db, "DELETE FROM snapshots WHERE id = ?1");
    int removed = 0;
    while (pick.Step()) {
        const std::int64_t id = pick.Int(0);
        dropRecords.Reset();
        dropRecords.Bind(1, id).Step();
        dropKeys.Reset();
        dropKeys.Bind(1, id).Step();
        dropSnapshot.Reset();
        dropSnapshot.Bind(1, id).Step();
        ++removed;
    }
    t.Commit();
    return removed;
}

} // namespace

RetentionLimits Archive::Limits() {
    RetentionLimits defaults;
    return {static_cast<int>(Setting(m_db, "prune_days", defaults.days)),
            Setting(m_db, "max_bytes", defaults.maxBytes)};
}

void Archive::SetLimits(const RetentionLimits& limits) {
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
    const RetentionLimits limits = Limits();
    PruneResult result;
    const std::int64_t cutoff = now - std::int64_t{limits.days} * kSecondsPerDay;
    while (int removed = RemoveOldest(m_db, cutoff, 1000))
        result.snapshots += removed;
    while (UsedBytes() > limits.maxBytes) {
        const int removed = RemoveOldest(m_db, INT64_MAX, kPruneStep);
        if (removed == 0)
            break; // only the newest of each group is left
        result.snapshots += removed;
    }
    if (result.snapshots > 0)
        m_db.Execute("PRAGMA incremental_vacuum");
    return result;
}

} // namespace history
