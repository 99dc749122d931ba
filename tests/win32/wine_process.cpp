/*
 * Runs one program under wine as a forked child whose standard output and error go to a temporary
 * file. The constructor reserves that file. Start forks; the child sets the wine environment,
 * reads stdin from /dev/null and execs wine. The parent learns of the end only by polling through
 * Running, which Wait loops on and which reaps the child and keeps its exit status. Kill and the
 * destructor reap by force, and Output can read the file during or after the run.
 */
#include "tests/win32/wine_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wine_runner {

WineProcess::WineProcess(Settings settings, Launch launch)
    : m_settings(std::move(settings)), m_launch(std::move(launch)) {
    // mkstemp fills in the XXXXXX in place and creates the file. Only the name is kept; the child
    // reopens it with O_APPEND, so stdout and stderr share one growing file.
    char path[] = "/tmp/quillon-wine-output-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    m_outputPath = path;
}

WineProcess::~WineProcess() {
    // Kill does nothing for a child that Running already reaped.
    Kill();
    std::remove(m_outputPath.c_str());
}

bool WineProcess::Start() {
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid > 0)
        return true;
    // In the child, 126 marks a failed chdir and 127 a failed execv. The parent has already
    // returned true, so these show only in ExitStatus.
    if (chdir(m_launch.workDir.c_str()) != 0)
        _exit(126);
    setenv("WINEPREFIX", m_settings.prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", kDllOverrides, 1);
    for (const auto& [name, value] : m_launch.env)
        setenv(name.c_str(), value.c_str(), 1);
    const int devNull = open("/dev/null", O_RDONLY);
    const int out = open(m_outputPath.c_str(), O_WRONLY | O_APPEND);
    if (devNull >= 0)
        dup2(devNull, STDIN_FILENO);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // argv points into `all`, so it must live until execv: the wine binary, the program as wine
    // takes it, then the arguments.
    std::vector<std::string> all = {m_settings.wine, m_launch.program};
    all.insert(all.end(), m_launch.args.begin(), m_launch.args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(m_settings.wine.c_str(), argv.data());
    _exit(127);
}

bool WineProcess::Wait(int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool WineProcess::Running() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG gives 0 while the child runs; any result other than the pid counts as running.
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    // Clearing the pid stops Kill and later calls from touching a reaped pid.
    m_pid = -1;
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

void WineProcess::Kill() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    // m_exitStatus is left unchanged, so a child ended here keeps -1.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string WineProcess::Output() const {
    std::ifstream in(m_outputPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::string out;
    for (char c : s)
        if (c != '\r')
            out.push_back(c);
    return out;
}

void StopWineServer(const Settings& settings) {
    const std::string command = "WINEPREFIX='" + settings.prefix + "' wineserver -k 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        // no server was running
    }
}

} // namespace wine_runner
