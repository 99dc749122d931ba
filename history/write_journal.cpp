// Archive: the write journal. A write to the unlocker flushes the group
// first, so a write cut off by a crash leaves the unlocker with part of the
// group; the note tells the operator at the next start, with the snapshot to
// restore from.
#include "history/archive.h"

namespace history {

std::int64_t Archive::BeginWrite(const WriteNote& note) {
    RequireWritable();
    FullSync onDisk(m_db); // the crash the note is for must not take it
    Transaction t(m_db);
    Statement st(m_db, "INSERT INTO write_journal (group_no, port, record_count, started_at, "
                       "snapshot_before) VALUES (?1, ?2, ?3, ?4, ?5)");
    st.Bind(1, std::int64_t{note.group}).Bind(2, note.port);
    st.Bind(3, std::int64_t{note.recordCount}).Bind(4, note.startedAt);
    if (note.snapshotBefore)
        st.Bind(5, *note.snapshotBefore);
    else
        st.BindNull(5);
    st.Step();
    const std::int64_t id = m_db.LastInsertId();
    t.Commit();
    return id;
}

void Archive::RemoveNote(std::int64_t journalId) {
    RequireWritable();
    Statement st(m_db, "DELETE FROM write_journal WHERE id = ?1");
    st.Bind(1, journalId).Step();
}

void Archive::EndWrite(std::int64_t journalId) {
    RemoveNote(journalId);
}

void Archive::Dismiss(std::int64_t journalId) {
    RemoveNote(journalId);
}

std::vector<WriteNote> Archive::UnfinishedWrites() {
    std::vector<WriteNote> notes;
    if (m_schema < 2)
        return notes; // the first version kept no journal
    Statement st(m_db, "SELECT id, group_no, port, record_count, started_at, snapshot_before "
                       "FROM write_journal ORDER BY id");
    while (st.Step()) {
        WriteNote& note = notes.emplace_back();
        note.id = st.Int(0);
        note.group = static_cast<int>(st.Int(1));
        note.port = st.Bytes(2);
        note.recordCount = static_cast<int>(st.Int(3));
        note.startedAt = st.Int(4);
        if (!st.IsNull(5))
            note.snapshotBefore = st.Int(5);
    }
    return notes;
}

} // namespace history
