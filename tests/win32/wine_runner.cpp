/*
 * Runs the console test programs under wine and turns what they print into lines and parsed call
 * records. RunProgram forks a child that ExecWine turns into wine, with stdout on a pipe. The
 * parent drains the pipe until the child ends or the deadline passes, then ParseCall reads each
 * line that starts with "call ". WhyWineCannotRun checks once per wine path that `wine --version`
 * succeeds. ComLinkPath and RemoveComLinks handle the prefix's dosdevices/comN entries.
 */
#include "tests/win32/wine_runner.h"

#include "tests/win32/wire_text.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wine_runner {

namespace {

// Runs only in the forked child and never returns: execv replaces it or _exit ends it.
void ExecWine(const Settings& settings, const std::string& exe,
              const std::vector<std::string>& args, int outFd, const Environment& environment) {
    if (chdir(settings.binDir.c_str()) != 0)
        _exit(126);
    // The caller's variables go first, so the wine variables set after them win on a clash.
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    setenv("WINEPREFIX", settings.prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", kDllOverrides, 1);
    // Console programs only: no window, no display needed.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    const int devNull = open("/dev/null", O_RDONLY);
    const int log = open(settings.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (devNull >= 0)
        dup2(devNull, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    // Wine's stderr goes to the log so it stays out of the parsed lines; if the log cannot be
    // opened it falls back to the pipe.
    dup2(log >= 0 ? log : outFd, STDERR_FILENO);

    std::vector<std::string> all = {settings.wine, settings.binDir + "/" + exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(settings.wine.c_str(), argv.data());
    _exit(127);
}

// Accepts only text that strtod consumes entirely: "1.5" gives true, while "12ms" and "" give
// false.
bool ParseNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

} // namespace

std::string WhyWineCannotRun(const Settings& settings) {
    // A function-static cache keyed by wine path, so each binary is asked once; an empty answer
    // means wine runs.
    static std::map<std::string, std::string> answers;
    const auto known = answers.find(settings.wine);
    if (known != answers.end())
        return known->second;
    std::string output;
    const std::string command = "'" + settings.wine + "' --version 2>&1";
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        status = pclose(pipe);
    }
    std::string why;
    if (status != 0) {
        // Trims trailing line ends and joins inner lines so the reason reads as one line.
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        for (char& c : output)
            if (c == '\n')
                c = ' ';
        why = settings.arch + ": " + settings.wine + " cannot run on this machine: " + output;
    }
    answers[settings.wine] = why;
    return why;
}

std::string ComLinkPath(const Settings& settings, int port) {
    return settings.prefix + "/dosdevices/com" + std::to_string(port);
}

void RemoveComLinks(const Settings& settings) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(settings.prefix) / "dosdevices";
    // The error_code forms mean a missing dosdevices folder ends the loop instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Takes "com" followed only by digits, as com3 or com12. "com" alone, "com3x" and
        // non-links stay.
        if (name.size() > 3 && name.compare(0, 3, "com") == 0 &&
            name.find_first_not_of("0123456789", 3) == std::string::npos && it->is_symlink(ec))
            fs::remove(it->path(), ec);
    }
}

ProgramRun RunProgram(const Settings& settings, const std::string& exe,
                      const std::vector<std::string>& args, int timeoutSeconds,
                      const Environment& environment) {
    ProgramRun run;
    int fds[2];
    // O_CLOEXEC closes the original write end at exec. The dup2 copy on stdout keeps it, so the
    // pipe has one writer in the program.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (pid == 0)
        ExecWine(settings, exe, args, fds[1], environment);
    close(fds[1]);
    // Nonblocking, so the inner read loop stops once the pipe is empty, even while wine helpers
    // still hold it open.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    // Wine's helper processes may inherit the pipe and keep it open after the
    // program ended, so the end of the program, not end of file, ends the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string output;
    bool exited = false;
    int status = 0;
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // Waits 50 ms while the child runs, and not at all on the final pass after it ended.
        poll(&p, 1, exited ? 0 : 50);
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        if (exited)
            break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            // The next pass reads what is left in the pipe, then breaks.
            continue; // one last look at the pipe
        }
        // On timeout the child is killed and reaped, and exitStatus is not set.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
    }
    close(fds[0]);
    // A child ended by a signal also leaves exitStatus unset.
    if (!run.timedOut && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);

    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        run.lines.push_back(line);
        Call call;
        // A "call " line that fails to parse stays in lines but not in calls.
        if (line.compare(0, 5, "call ") == 0 && ParseCall(line, &call))
            run.calls.push_back(call);
    }
    return run;
}

// Reads "call <op>" and then words. "missing" sets found to false, and every other word must be
// key=escaped value. For example, "call Open rc=0 ms=1.5 port=X" gives rc 0, ms 1.5 and
// fields["port"]. Any word without '=' or with a bad value rejects the line, leaving *call partly
// filled.
bool ParseCall(const std::string& line, Call* call) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "call" || !(in >> call->op))
        return false;
    call->found = true;
    while (in >> word) {
        if (word == "missing") {
            call->found = false;
            continue;
        }
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = word.substr(0, eq);
        std::string value;
        if (!wire_text::Unescape(word.substr(eq + 1), &value))
            return false;
        double number = 0;
        if (key == "rc") {
            if (!ParseNumber(value, &number))
                return false;
            // rc is parsed as a double and truncated, so "3.7" gives 3.
            call->rc = static_cast<int>(number);
        } else if (key == "ms") {
            if (!ParseNumber(value, &call->ms))
                return false;
        } else if (key == "cpu") {
            if (!ParseNumber(value, &call->cpuMs))
                return false;
        } else {
            call->fields[key] = value;
        }
    }
    return true;
}

} // namespace wine_runner
