/*
 * Runs quillon-cli and unlocker-sim as child processes through posix_spawn: stdin comes from
 * /dev/null, stdout and stderr go to files, and the environment is copied with VAULTIX_PORT_DIR
 * pointed at the test directory. A Child reaps its process once, keeps that status for later
 * calls, and kills and reaps whatever is still running when it is destroyed. CliFixture starts the
 * simulator linked as DIR/COM3 and waits for its "serving" line before any CLI run, gives each run
 * its own numbered output files, and reads the CP936 log back as UTF-8 messages.
 */
#include "tests/quillon-cli/cli_harness.h"

#include "text/cp936.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace clitest {

Child::Child(const std::string& exe, const std::vector<std::string>& args,
             const std::string& portDir, const std::string& outputPrefix)
    : m_outPath(outputPrefix + ".out"), m_errPath(outputPrefix + ".err") {
    // Any inherited VAULTIX_PORT_DIR is dropped, so the entry added below is the only one the
    // child sees.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("VAULTIX_PORT_DIR=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("VAULTIX_PORT_DIR=" + portDir);
    // envp and argp point into the env and argv strings, which stay alive until posix_spawn
    // returns.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // When the spawn fails, m_pid becomes -1: Running then reports false, Wait returns -1, and the
    // destructor kills nothing.
    if (posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argp.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    if (m_pid > 0 && !m_reaped) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool Child::Running() {
    if (m_pid <= 0 || m_reaped)
        return false;
    // A reaped pid can no longer be waited for, so the status is saved in m_status and m_reaped
    // stops any second waitpid.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_reaped = true;
        return false;
    }
    return true;
}

int Child::Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() > end) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
            m_reaped = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal, or one never started, yields -1 instead of an exit code.
    if (m_pid <= 0 || !WIFEXITED(m_status))
        return -1;
    return WEXITSTATUS(m_status);
}

bool Child::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Out().find(text) != std::string::npos || Err().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

CliFixture::~CliFixture() {
    StopSim();
}

bool CliFixture::StartSim(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--link", m_dir / "COM3"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The simulator gets "--link DIR/COM3" ahead of the extra options, and its output goes to
    // DIR/sim.out and DIR/sim.err.
    m_sim = std::make_unique<Child>(UNLOCKER_SIM_EXE, args, m_dir.Path(), m_dir / "sim");
    return m_sim->WaitForOutput("unlocker-sim: serving", std::chrono::seconds(10));
}

void CliFixture::StopSim() {
    if (m_sim && m_sim->Running()) {
        kill(m_sim->Pid(), SIGTERM);
        // SIGTERM asks the simulator to stop; Wait kills it if it has not ended within 10 s.
        m_sim->Wait(std::chrono::seconds(10));
    }
    m_sim.reset();
}

std::unique_ptr<Child> CliFixture::StartCli(std::vector<std::string> args) {
    // "--log-dir" goes in front of the given arguments as a global option, so it comes before the
    // subcommand.
    args.insert(args.begin(), {"--log-dir", m_dir.Path()});
    // The counter names each run's output files cli1, cli2 and so on, so no run overwrites an
    // earlier run's output.
    return std::make_unique<Child>(QUILLON_CLI_EXE, args, m_dir.Path(),
                                   m_dir / ("cli" + std::to_string(++m_runs)));
}

CliRun CliFixture::Cli(std::vector<std::string> args, std::chrono::milliseconds timeout) {
    std::unique_ptr<Child> child = StartCli(std::move(args));
    const int code = child->Wait(timeout);
    return {code, child->Out(), child->Err()};
}

std::string CliFixture::LogUtf8() const {
    return text::Cp936ToUtf8Lossless(test_files::ReadFile(m_dir / "log.txt"));
}

std::vector<std::string> CliFixture::LogMessages() const {
    std::vector<std::string> messages;
    const std::string log = LogUtf8();
    std::size_t start = 0;
    for (std::size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = log.substr(start, end - start);
        // The search starts at index 2 to skip "1|"; for "1|09:00|msg" the second bar is at 7,
        // which leaves "msg".
        const std::size_t second = line.find('|', 2);
        if (line.rfind("1|", 0) != 0 || second == std::string::npos)
            messages.push_back("<malformed: " + line + ">");
        else
            messages.push_back(line.substr(second + 1));
    }
    // Any text after the last CR LF is an unterminated line and is reported as malformed.
    if (start != log.size())
        messages.push_back("<malformed: " + log.substr(start) + ">");
    return messages;
}

std::string ImportLines(int count, int first) {
    std::string text;
    for (int i = first; i < first + count; ++i) {
        // For i = 3 the line is "1,0000000000000003,0,1,\r\n", and for i = 2 it is
        // "1,0000000000000002,0,0," plus a 32-character auth code; odd records have no auth code.
        // The longest line, about 57 bytes, fits in 96.
        char line[96];
        std::snprintf(line, sizeof line, "1,%016d,0,%d,%s\r\n", i, i % 2,
                      i % 2 ? "" : "0123456789ABCDEF0123456789ABCDEF");
        text += line;
    }
    return text;
}

} // namespace clitest
