// Progress of a long transfer on stderr: a bar redrawn in place when stderr
// is a terminal, otherwise a plain line at every tenth of the way, so that
// logs of scripts stay readable. Nothing at all when switched off (--quiet).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace cli {

class Progress {
public:
    // `what` (UTF-8) names the transfer, e.g. "写入".
    Progress(std::string what, std::size_t total, bool enabled);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(std::size_t done);
    // Ends the bar's line (idempotent).
    void Done();

private:
    void Draw(std::size_t done);

    std::string m_what;
    std::size_t m_total;
    bool m_enabled;
    bool m_terminal;
    bool m_drawn = false;
    std::size_t m_lastTenth = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// A one-line note on stderr for a single long call ("正在读取第 3 组…"), only
// when stderr is a terminal and progress is on.
void ShowActivity(const std::string& utf8, bool enabled);

} // namespace cli
