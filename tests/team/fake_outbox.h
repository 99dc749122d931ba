// An outbox in memory, shared by the test and the worker's thread: what is
// pending, and how often each snapshot was marked uploaded.
#pragma once

#include "team/outbox.h"

#include <map>
#include <memory>
#include <mutex>

namespace team_test {

// Holds the pending snapshots and the per-id mark counts behind one mutex; the test calls Add,
// TimesMarked and Count directly, while the worker reaches the same maps through View objects made
// by Factory.
class FakeOutbox {
public:
    std::int64_t Add(history::Snapshot s) {
        const std::lock_guard lock(m_mutex);
        // Ids start at 1 and rise by one; any id the snapshot carried is overwritten.
        s.id = ++m_lastId;
        m_pending[s.id] = std::move(s);
        return m_lastId;
    }
    int TimesMarked(std::int64_t id) {
        const std::lock_guard lock(m_mutex);
        // operator[] gives 0 for an id never marked, and also inserts that entry.
        return m_marked[id];
    }
    std::int64_t Count() {
        const std::lock_guard lock(m_mutex);
        return static_cast<std::int64_t>(m_pending.size());
    }

    // What the worker makes on its own thread: a view of this outbox.
    team::OutboxFactory Factory() {
        // Each View captures this by reference, so the FakeOutbox must outlive every View the
        // worker makes.
        return [this] { return std::make_unique<View>(*this); };
    }

private:
    class View : public team::Outbox {
    public:
        explicit View(FakeOutbox& box) : m_box(box) {}
        std::vector<std::int64_t> Pending(int limit) override {
            const std::lock_guard lock(m_box.m_mutex);
            std::vector<std::int64_t> ids;
            // std::map keeps ids ascending, so the oldest ids come first, at most limit of them.
            for (auto it = m_box.m_pending.begin();
                 it != m_box.m_pending.end() && static_cast<int>(ids.size()) < limit; ++it)
                ids.push_back(it->first);
            return ids;
        }
        std::optional<history::Snapshot> Load(std::int64_t id) override {
            const std::lock_guard lock(m_box.m_mutex);
            const auto it = m_box.m_pending.find(id);
            if (it == m_box.m_pending.end())
                return std::nullopt;
            return it->second;
        }
        void MarkUploaded(std::int64_t id) override {
            const std::lock_guard lock(m_box.m_mutex);
            // Erasing an id no longer pending does nothing, yet the count still rises, so marking
            // the same id twice shows as 2.
            m_box.m_pending.erase(id);
            ++m_box.m_marked[id];
        }
        std::int64_t PendingCount() override {
            const std::lock_guard lock(m_box.m_mutex);
            return static_cast<std::int64_t>(m_box.m_pending.size());
        }

    private:
        FakeOutbox& m_box;
    };

    std::mutex m_mutex;
    std::int64_t m_lastId = 0;
    std::map<std::int64_t, history::Snapshot> m_pending;
    std::map<std::int64_t, int> m_marked;
};

} // namespace team_test
