// Device tests of quillon-cli: the program runs as a child process against
// unlocker-sim, also a child process, linked as $VAULTIX_PORT_DIR/COM3.
#pragma once

#include "tests/common/files.h"
#include "tests/common/temp_dir.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace clitest {

using test_files::TempDir;

// A child process with stdout and stderr going to files; the environment is
// the test's own with VAULTIX_PORT_DIR set.
class Child {
public:
    Child(const std::string& exe, const std::vector<std::string>& args, const std::string& portDir,
          const std::string& outputPrefix);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running();
    // The exit status (-1 when killed by a signal or still running after
    // `timeout`, which kills it).
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::string Out() const { return test_files::ReadFile(m_outPath); }
    std::string Err() const { return test_files::ReadFile(m_errPath); }
    // Waits until stdout or stderr holds `text`; false after `timeout`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_status = -1;
    bool m_reaped = false;
    std::string m_outPath;
    std::string m_errPath;
};

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
    nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

// unlocker-sim on DIR/COM3 with `extra` options, and quillon-cli against it.
class CliFixture {
public:
    CliFixture() = default;
    ~CliFixture();
    // Starts the simulator and waits for its "serving" line.
    bool StartSim(const std::vector<std::string>& extra = {"--groups", "3", "--records", "3"});
    bool SimRunning() { return m_sim && m_sim->Running(); }
    void StopSim();

    // quillon-cli with `args` and --log-dir DIR; waits for it to end (killed
    // after `timeout`: exit code -1).
    CliRun Cli(std::vector<std::string> args,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Started, not waited for.
    std::unique_ptr<Child> StartCli(std::vector<std::string> args);

    const TempDir& Dir() const { return m_dir; }
    std::string LogUtf8() const; // DIR/log.txt as UTF-8
    // The message of every line of DIR/log.txt (UTF-8); a line that is not
    // "1|time|message" CR LF gives "<malformed: line>".
    std::vector<std::string> LogMessages() const;

private:
    TempDir m_dir;
    std::unique_ptr<Child> m_sim;
    int m_runs = 0;
};

// Import-format lines "g,barcode,0,state,auth" with CR LF, barcodes
// 16 digits from `first`.
std::string ImportLines(int count, int first = 0);

} // namespace clitest
