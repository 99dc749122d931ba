/*
 * Reports a transfer on stderr. The constructor switches reporting off for a zero total and notes
 * whether stderr is a terminal. Update then either redraws a bar at most every 100 ms or prints a
 * line for each new tenth. Done, which the destructor also runs, ends the bar's line once.
 */
#include "tools/quillon-cli/progress.h"

#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

Progress::Progress(std::string what, std::size_t total, bool enabled)
    : m_what(std::move(what)), m_total(total), m_enabled(enabled && total > 0),
      m_terminal(isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
    Done();
}

void Progress::Update(std::size_t done) {
    if (!m_enabled)
        return;
    if (m_terminal) {
        const auto now = std::chrono::steady_clock::now();
        // The first draw and the final one (done equal to total) always go through. For example,
        // updates every 10 ms are drawn about ten times a second.
        if (done < m_total && m_drawn && now - m_lastDraw < kRedrawInterval)
            return;
        m_lastDraw = now;
        Draw(done);
        return;
    }
    // With a total of 250, done 30 gives tenth 1 and prints 10%. 0% is never printed because
    // m_lastTenth starts at 0.
    const std::size_t tenth = done * 10 / m_total;
    if (tenth > m_lastTenth) {
        m_lastTenth = tenth;
        std::fprintf(stderr, "%s：%zu/%zu（%zu%%）\n", m_what.c_str(), done, m_total, tenth * 10);
    }
}

void Progress::Draw(std::size_t done) {
    // For a total of 20 and done 5: filled is 5 * 30 / 20 = 7, giving 7 '#' and 23 '.'.
    const int filled = static_cast<int>(done * kBarWidth / m_total);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %zu/%zu", m_what.c_str(), bar.c_str(), done, m_total);
    std::fflush(stderr);
    m_drawn = true;
}

void Progress::Done() {
    // Done leaves m_enabled false, so later Update calls and the destructor's call print nothing.
    if (m_enabled && m_terminal && m_drawn)
        std::fputc('\n', stderr);
    m_drawn = false;
    m_enabled = false;
}

void ShowActivity(const std::string& utf8, bool enabled) {
    if (enabled && isatty(STDERR_FILENO) == 1)
        std::fprintf(stderr, "%s\n", utf8.c_str());
}

} // namespace cli
