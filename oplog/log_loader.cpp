#include "oplog/log_loader.h"

#include "oplog/log_line.h"
#include "text/cp936.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The newest part of a whole file, read first.
constexpr std::uint64_t kNewestPart = 1 << 20;
// Bytes read and handed over at a time: about 18,000 lines, which the list
// takes in a few hundredths of a second.
constexpr std::size_t kBlockSize = 1 << 20;

// 64-bit offsets on every platform (a log may pass 2 GiB).
bool SeekTo(std::FILE* file, std::uint64_t offset, int origin = SEEK_SET) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), origin) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

// The file's size, or nothing when it cannot be told.
std::optional<std::uint64_t> SizeOf(std::FILE* file) {
    if (!SeekTo(file, 0, SEEK_END))
        return std::nullopt;
#ifdef _WIN32
    const __int64 size = _ftelli64(file);
#else
    const off_t size = ftello(file);
#endif
    if (size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

// The first line start at or after `offset`: after the first LF from
// offset - 1 on, searched within a block; nothing found gives 0 (the file
// is then read from its start).
std::uint64_t LineStartFrom(std::FILE* file, std::uint64_t offset) {
    if (offset == 0 || !SeekTo(file, offset - 1))
        return 0;
    std::string block(kBlockSize, '\0');
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    const std::size_t lf = std::string_view(block.data(), got).find('\n');
    return lf == std::string_view::npos ? 0 : offset + lf;
}

} // namespace

LogLoader::LogLoader(std::string path, std::uint64_t from, ColorRef textColor,
                     std::function<void()> wake)
    : m_path(std::move(path)), m_from(from), m_textColor(textColor), m_wake(std::move(wake)),
      m_thread(&LogLoader::Run, this) {}

LogLoader::~LogLoader() {
    m_stop = true;
    m_thread.join();
}

std::optional<LogLoader::Batch> LogLoader::TakeBatch() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_batches.empty())
        return std::nullopt;
    Batch batch = std::move(m_batches.front());
    m_batches.pop_front();
    return batch;
}

void LogLoader::Run() {
    std::FILE* file = std::fopen(m_path.c_str(), "rb");
    const std::optional<std::uint64_t> size = file ? SizeOf(file) : std::nullopt;
    bool ok = size.has_value();
    if (ok) {
        const std::uint64_t stop = *size;
        if (m_from == 0) {
            // The newest part first, then what comes before it.
            const std::uint64_t newest =
                stop > kNewestPart ? LineStartFrom(file, stop - kNewestPart) : 0;
            m_total = std::max<std::uint64_t>(stop, 1);
            m_end = ReadLines(file, newest, stop, false, ok);
            if (ok && newest > 0)
                ReadLines(file, 0, newest, true, ok);
        } else {
            m_total = std::max<std::uint64_t>(stop > m_from ? stop - m_from : 0, 1);
            m_end = ReadLines(file, m_from, std::max(stop, m_from), false, ok);
        }
    }
    if (file)
        std::fclose(file);
    m_failed = !ok && !m_stop;
    m_percent = 100;
    m_finished = true;
    m_wake();
}

std::uint64_t LogLoader::ReadLines(std::FILE* file, std::uint64_t begin, std::uint64_t stop,
                                   bool older, bool& ok) {
    if (!SeekTo(file, begin)) {
        ok = false;
        return begin;
    }
    std::uint64_t end = begin;
    std::string pending; // bytes of a line not yet ended
    std::string block(kBlockSize, '\0');
    for (std::uint64_t at = begin; ok && at < stop;) {
        if (m_stop) {
            ok = false;
            break;
        }
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, stop - at));
        const std::size_t got = std::fread(block.data(), 1, want, file);
        if (got == 0) {
            // Shorter than when the reading began (replaced meanwhile): the
            // view reads it anew once it sees the change.
            ok = !std::ferror(file);
            break;
        }
        at += got;
        pending.append(block.data(), got);
        const std::size_t lastLf = pending.rfind('\n');
        if (lastLf == std::string::npos)
            continue;
        const std::string_view lines(pending.data(), lastLf + 1);
        std::vector<GridRow> rows;
        for (LogRow& row : ParseLogText(lines)) {
            rows.emplace_back(std::vector<std::string>{std::string(),
                                                       text::Cp936ToUtf8Lossless(row.time),
                                                       text::Cp936ToUtf8Lossless(row.message)},
                              row.level, m_textColor, LogLevelColor(row.level));
        }
        end = at - (pending.size() - lines.size());
        pending.erase(0, lines.size());
        m_done += lines.size();
        m_percent = static_cast<int>(std::min<std::uint64_t>(m_done * 100 / m_total, 99));
        Hand(std::move(rows), older);
    }
    return end;
}

void LogLoader::Hand(std::vector<GridRow> rows, bool older) {
    if (rows.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batches.push_back({std::move(rows), older});
    }
    m_wake();
}
