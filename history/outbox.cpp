// Archive: the outbox, the snapshots the team archive does not have yet. A
// snapshot goes in with its store (Add) and out when uploaded or pruned.
#include "history/archive.h"

namespace history {

namespace {

// A version 1 archive opened read-only has no outbox yet: what it holds is
// unknown, not nothing.
void RequireOutbox(int schema, const std::string& path) {
    if (schema < 2)
        throw ArchiveError("the archive " + path + " has no outbox until it can be written");
}

} // namespace

std::vector<std::int64_t> Archive::PendingUploads(int limit) {
    RequireOutbox(m_schema, m_path);
    Statement st(m_db, "SELECT snapshot_id FROM outbox ORDER BY snapshot_id LIMIT ?1");
    st.Bind(1, std::int64_t{limit});
    std::vector<std::int64_t> ids;
    while (st.Step())
        ids.push_back(st.Int(0));
    return ids;
}

void Archive::MarkUploaded(std::int64_t id) {
    RequireWritable();
    Statement st(m_db, "DELETE FROM outbox WHERE snapshot_id = ?1");
    st.Bind(1, id).Step();
}

std::int64_t Archive::PendingUploadCount() {
    RequireOutbox(m_schema, m_path);
    return m_db.QueryInt("SELECT COUNT(*) FROM outbox");
}

} // namespace history
