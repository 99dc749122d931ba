// A Windows program with windows, run under wine on the test's display
// (Xvfb): started, waited for or stopped, its standard output and error kept
// in a file. The console programs of the DLL tests use wine_runner instead.
#pragma once

#include "tests/win32/wine_runner.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace wine_runner {

struct Launch {
    std::string program; // as wine takes it: a Windows path or a file in workDir
    std::vector<std::string> args;
    std::string workDir;                                  // unix folder to start in
    std::vector<std::pair<std::string, std::string>> env; // added to the environment
};

class WineProcess {
public:
    WineProcess(Settings settings, Launch launch);
    ~WineProcess(); // stops the program if it still runs
    WineProcess(const WineProcess&) = delete;
    WineProcess& operator=(const WineProcess&) = delete;

    bool Start();
    // True when the program ended within the time; ExitStatus is then set.
    bool Wait(int timeoutSeconds);
    void Kill();
    bool Running();
    int ExitStatus() const { return m_exitStatus; } // -1: killed, or not ended
    // Everything the program printed so far, CR removed.
    std::string Output() const;

private:
    Settings m_settings;
    Launch m_launch;
    std::string m_outputPath;
    pid_t m_pid = -1;
    int m_exitStatus = -1;
};

// Ends every program of the prefix and its wine server.
void StopWineServer(const Settings& settings);

} // namespace wine_runner
