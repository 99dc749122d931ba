// LogLoader: reads log.txt for the log view on a thread of its own, so that
// the window stays responsive however long the file is. The rows are made
// there, ready for the list, and handed over in batches.
//
// A whole file is read newest part first: its last mebibyte, then the lines
// before it from the start, so that the newest lines show at once. Only
// whole lines are read: a last line without its line end yet waits for the
// next load.
#pragma once

#include "ui/reportlist/grid_row_store.h"

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class LogLoader {
public:
    struct Batch {
        std::vector<GridRow> rows;
        // Lines before those handed over so far by this load (they go above
        // them); otherwise lines after them.
        bool older = false;
    };

    // Starts reading the file at `path` from byte `from`, which must start a
    // line. The rows' cells get `textColor`. `wake` is called on the reading
    // thread after each batch and at the end.
    LogLoader(std::string path, std::uint64_t from, ColorRef textColor, std::function<void()> wake);
    // Stops the reading and waits for its thread.
    ~LogLoader();

    LogLoader(const LogLoader&) = delete;
    LogLoader& operator=(const LogLoader&) = delete;

    // The oldest batch not yet taken, or nothing.
    std::optional<Batch> TakeBatch();
    // True once every batch was made (they may still wait to be taken).
    bool Finished() const { return m_finished; }
    // True when the file could not be opened or read to the end.
    bool Failed() const { return m_failed; }
    // The byte after the last whole line read (known once finished).
    std::uint64_t End() const { return m_end; }
    // How much of the file's bytes to read is read, 0 to 100.
    int Percent() const { return m_percent; }

private:
    void Run();
    // Reads the whole lines of bytes [begin, stop) block by block into
    // batches; returns the byte after the last line end, or `begin` when
    // there was none. False in `ok` after a read error or a stop.
    std::uint64_t ReadLines(std::FILE* file, std::uint64_t begin, std::uint64_t stop, bool older,
                            bool& ok);
    void Hand(std::vector<GridRow> rows, bool older);

    const std::string m_path;
    const std::uint64_t m_from;
    const ColorRef m_textColor;
    const std::function<void()> m_wake;

    std::mutex m_mutex;
    std::deque<Batch> m_batches; // under m_mutex

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
    std::atomic<std::uint64_t> m_end{0};
    std::atomic<int> m_percent{0};
    std::uint64_t m_total = 1; // bytes to read, on the reading thread
    std::uint64_t m_done = 0;
    // Last: started once everything it uses is made.
    std::thread m_thread;
};
