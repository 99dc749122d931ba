// Where the rows of the record view's list came from. The question before a
// write, the copy kept before a deletion, the question before the list is
// discarded and the status line all follow from this one state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace records {

enum class Origin {
    None,          // nothing read (no group chosen, or its read failed)
    Unlocker,      // the group as read from the unlocker, untouched
    Edited,        // read from the unlocker, then changed by hand
    Imported,      // the rows of a record file
    Restored,      // the records of a snapshot of the history
    Typed,         // typed by hand into a list that held nothing read
    PartlyWritten, // sent to the unlocker by a write that did not go through
};

class ListOrigin {
public:
    Origin Kind() const { return m_origin; }
    std::optional<int> Group() const { return m_group; }
    // The group read from the unlocker whole: every line could be read.
    bool ReadWhole() const { return m_whole; }
    std::int64_t SnapshotId() const { return m_snapshot; }
    // Restored: the records the unlocker's group held when it was last read
    // (nullopt: it could not be read).
    std::optional<int> UnlockerCount() const { return m_unlockerCount; }

    // The list is `group` exactly as the unlocker holds it.
    bool IsUnlockersCopy(std::optional<int> group) const {
        return m_origin == Origin::Unlocker && m_whole && group && m_group == group;
    }
    // Rows that would be lost: neither on the unlocker nor saved to a file.
    bool HoldsUnsavedWork() const {
        return !m_saved && m_origin != Origin::None && m_origin != Origin::Unlocker;
    }

    // The transitions.
    void Cleared() { *this = ListOrigin(); }
    void Read(int group, bool whole) { Set(Origin::Unlocker, group, whole); }
    void ReadFailed(std::optional<int> group) { Set(Origin::None, group, false); }
    // A row edited, added or deleted by hand.
    void Changed() {
        if (m_origin == Origin::Unlocker)
            m_origin = Origin::Edited;
        else if (m_origin == Origin::None)
            m_origin = Origin::Typed;
        m_saved = false;
    }
    void Imported(std::optional<int> group) { Set(Origin::Imported, group, false); }
    void Restored(std::optional<int> group, std::int64_t snapshot,
                  std::optional<int> unlockerCount) {
        Set(Origin::Restored, group, false);
        m_snapshot = snapshot;
        m_unlockerCount = unlockerCount;
    }
    // After a write of the list: the group read back holds it exactly, or
    // the unlocker now holds part of it (nothing sent: nothing changes).
    void Written(std::optional<int> group, bool verified, bool anythingSent) {
        if (verified && group)
            Set(Origin::Unlocker, group, true);
        else if (verified)
            m_saved = true;
        else if (anythingSent)
            Set(Origin::PartlyWritten, group, false);
    }
    // Saved to a record file: nothing is lost when the list goes, but the
    // list is no more the unlocker's copy than it was.
    void Exported() { m_saved = true; }

    // For the status line: "第 3 组，读取自解锁器" and the like (UTF-8).
    std::string Describe() const;

private:
    void Set(Origin origin, std::optional<int> group, bool whole) {
        *this = ListOrigin();
        m_origin = origin;
        m_group = group;
        m_whole = whole;
    }

    Origin m_origin = Origin::None;
    std::optional<int> m_group;
    bool m_whole = false;
    bool m_saved = false;
    std::int64_t m_snapshot = 0;
    std::optional<int> m_unlockerCount;
};

} // namespace records
