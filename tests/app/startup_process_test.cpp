// Start-up and exit of the real Quillon program, run as a child process on
// the tests' display from a copy in a private program directory (its log.txt
// lands there), with a private HOME (the single-instance lock). Screenshot
// mode (QUILLON_SCREENSHOT) answers its OK boxes and prints them on
// standard error, which the tests read.
#include "tests/common/files.h"
#include "text/cp936.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared by hand because POSIX leaves the declaration of environ to the program; Start copies
// the tests' own environment from it before replacing the entries the program reads.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using test_files::ReadFile;

// The messages of log.txt, in UTF-8.
std::vector<std::string> LogMessages(const fs::path& log) {
    // Each line is read as fields split by '|', the first of which must be "1"; the message is
    // everything after the second '|', so a message that itself holds '|' comes back whole.
    std::vector<std::string> messages;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        // Lines may end in CR LF; the CR is dropped so the message compares equal to the expected
        // text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // For "1|x|msg" the first '|' is at 1, the search for the second starts at 2 and finds it
        // at 3, so substr(4) gives "msg".
        const std::size_t second = line.find('|', line.find('|') + 1);
        // EXPECT rather than ASSERT, so every line with another first field is reported and the
        // remaining lines are still collected.
        EXPECT_EQ(line.substr(0, 2), "1|") << line;
        // Converted with text::ToUtf8 so the vector compares directly with the UTF-8 literals of
        // the tests.
        messages.push_back(text::ToUtf8(line.substr(second + 1)));
    }
    return messages;
}

// Each test runs in a fresh mkdtemp root that holds the private HOME, the port directory and the
// program copies; children that a test leaves running are killed in TearDown, so none outlives its
// test.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/quillon-startup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // HOME of every child, so the single-instance lock and the user data directory fall inside
        // the root.
        fs::create_directories(m_root / "home");
        // Given to the children as VAULTIX_PORT_DIR; AddUnlocker places the simulator's link here.
        fs::create_directories(m_root / "ports");
    }
    void TearDown() override {
        // Only children that WaitForExit has not reaped are still listed, such as the first copy
        // left waiting in its connect failure box; waitpid after SIGKILL keeps them from staying
        // zombies.
        for (pid_t pid : m_running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // Set only by AddUnlocker, so tests without an unlocker have nothing to stop.
        if (m_sim)
            m_sim->Stop();
        // Done last, after the children that wrote log.txt and the screenshots into the root have
        // ended.
        fs::remove_all(m_root);
    }

    // A copy of the program (and of the library, when asked) in `name`.
    fs::path InstallCopy(const std::string& name, bool withLibrary) {
        // Each copy gets its own directory, so its log.txt and standard error files land under the
        // root; copy_file with default options throws if the target exists, so each name is used
        // once per test.
        const fs::path dir = m_root / name;
        fs::create_directories(dir);
        fs::copy_file(QUILLON_EXE, dir / "Quillon");
        // Without the library beside it the program cannot load the unlocker library, the case of
        // the last test.
        if (withLibrary)
            fs::copy_file(VAULTIX_LIB, dir / "libvaultix.so");
        return dir;
    }

    void AddUnlocker() {
        unlocker_sim::Options options;
        // Named COM3 inside the port directory, the port the program connects to in these tests.
        options.linkPath = (m_root / "ports" / "COM3").string();
        options.groups = unlocker_sim::SampleGroups(2, 5);
        m_sim = std::make_unique<unlocker_sim::Simulator>(std::move(options));
        std::string error;
        // The simulator must run before Start, as the program connects during its start-up.
        ASSERT_TRUE(m_sim->Start(&error)) << error;
    }

    // Starts the program copy; its standard error goes to `dir`/`errorsName`.
    pid_t Start(const fs::path& dir, const std::string& screenshot,
                const std::string& errorsName = "stderr.txt") {
        // A map keeps one value per name, so the assignments below replace inherited entries
        // instead of adding duplicates; an entry without '=' becomes a name with an empty value.
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::size_t eq = entry.find('=');
            env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
        }
        // The lock file .Quillon-<user> is created in this directory, which the lock tests look
        // for.
        env["HOME"] = (m_root / "home").string();
        // Points under the private HOME, so the user data directory used for log.txt is inside the
        // root, as the operation-log test needs.
        env["XDG_DATA_HOME"] = (m_root / "home" / ".local" / "share").string();
        env["VAULTIX_PORT_DIR"] = (m_root / "ports").string();
        // Forces GTK's X11 backend, so the program opens its windows on the tests' X display.
        env["GDK_BACKEND"] = "x11";
        // Keeps GTK from connecting to the accessibility bus.
        env["NO_AT_BRIDGE"] = "1";
        // Removed first so an inherited value cannot turn a run asked without a screenshot into
        // screenshot mode, which would answer the boxes that test waits in.
        env.erase("QUILLON_SCREENSHOT");
        if (!screenshot.empty())
            env["QUILLON_SCREENSHOT"] = screenshot;
        // entries owns the strings that envp points into, so it must outlive posix_spawn; the
        // array ends with nullptr as execve requires.
        std::vector<std::string> entries;
        for (const auto& [key, value] : env)
            entries.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const std::string program = (dir / "Quillon").string();
        const std::string errors = (dir / errorsName).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened in the child only, as descriptor 2, truncated each time, so the file holds the
        // standard error of this run alone, where screenshot mode prints its boxes.
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // argv[0] is the program path; the const_cast is needed because posix_spawn takes char*
        // const[].
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        // posix_spawn does not search PATH, hence the full path; it returns an error number
        // instead of setting errno.
        const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0);
        // Recorded so TearDown kills the child if the test never waits for its exit.
        m_running.push_back(pid);
        return pid;
    }

    // The exit code once the child ended within `seconds`, or -1000.
    int WaitForExit(pid_t pid, int seconds = 60) {
        // Polls every 50 ms with WNOHANG so a child that hangs ends the wait after `seconds` with
        // -1000; it then stays in m_running for TearDown to kill.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_running, pid);
                // A normal exit gives its status; a signal gives -128 minus its number, e.g.
                // SIGKILL (9) gives -137, so neither can be confused with -1000.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -128 - WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1000;
    }

    // waitpid with WNOHANG returns 0 while the child lives; if it has ended it is reaped here and
    // its status is dropped.
    bool IsRunning(pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == 0;
    }

    // Polls every 50 ms and gives up after `seconds`, returning false.
    static bool WaitForFile(const fs::path& path, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!fs::exists(path)) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    fs::path m_root;
    std::vector<pid_t> m_running;
    std::unique_ptr<unlocker_sim::Simulator> m_sim;
};

// With an unlocker attached and a screenshot path, screenshot mode answers the connect box and the
// program ends by itself with 0.
TEST_F(StartupTest, StartsConnectsListsTheRecordsAndSavesItsWindow) {
    AddUnlocker();
    const fs::path dir = InstallCopy("program", true);
    const fs::path shot = dir / "shot.png";
    EXPECT_EQ(WaitForExit(Start(dir, shot.string())), 0) << ReadFile(dir / "stderr.txt");
    // More than 1000 bytes, so the screenshot holds an image and not an empty file.
    EXPECT_GT(fs::file_size(shot), 1000u);
    EXPECT_NE(ReadFile(dir / "stderr.txt").find("Quillon: Quillon: 连接解锁器成功!"),
              std::string::npos);
    // The log's only message is the start message; a normal run after a successful connection adds
    // nothing else here.
    EXPECT_EQ(LogMessages(dir / "log.txt"), std::vector<std::string>{"程序启动"});
}

TEST_F(StartupTest, ASecondCopyIsRefusedAndTheFirstRunsOn) {
    const fs::path dir = InstallCopy("program", true);
    // No screenshot path, so nothing answers the box and the first copy keeps running.
    const pid_t first = Start(dir, "");
    // The first copy holds the single-instance lock right after its start
    // line; without an unlocker it then waits in its connect failure box.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(WaitForFile(m_root / "home" / (std::string(".Quillon-") + user->pw_name)));
    ASSERT_TRUE(IsRunning(first));

    // Its own errors file, so the first copy's stderr.txt is not truncated; the screenshot path
    // would show a window was drawn.
    const pid_t refused = Start(dir, (dir / "never.png").string(), "refused.txt");
    // The program exits with -1; an exit status keeps only the low 8 bits, so the parent sees 255.
    EXPECT_EQ(WaitForExit(refused), 255);
    EXPECT_NE(ReadFile(dir / "refused.txt")
                  .find("Quillon: 提示: 已经启动了一个相同的程序，不能同时运行多个相同程序，"
                        "本程序将自动退出！"),
              std::string::npos)
        << ReadFile(dir / "refused.txt");
    // Both copies write to the same log.txt in the shared directory: two start messages, then the
    // refused copy's exit message.
    EXPECT_EQ(LogMessages(dir / "log.txt"),
              (std::vector<std::string>{"程序启动", "程序启动", "系统退出"}));
    EXPECT_TRUE(IsRunning(first));
    // The refused copy ends before drawing anything, so no screenshot is written.
    EXPECT_FALSE(fs::exists(dir / "never.png"));
}

// A lock file left behind by an earlier run, holding the PID of a process that
// lives (PIDs are reused after a reboot), or killed mid-run, blocks nothing.
TEST_F(StartupTest, ALockLeftBehindByAnEarlierRunDoesNotRefuseTheStart) {
    AddUnlocker();
    const fs::path dir = InstallCopy("program", true);
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const fs::path lock = m_root / "home" / (std::string(".Quillon-") + user->pw_name);
    // Holds the PID of the test process itself, which is alive, so a start that only checked
    // whether that PID lives would be refused.
    std::ofstream(lock) << getpid() << "\n";
    // 0600, the mode a lock file of the program would have.
    fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write);

    // A run killed with SIGKILL about 500 ms after log.txt appears leaves its own lock behind,
    // which the next start must also get past.
    const pid_t killed = Start(dir, "");
    ASSERT_TRUE(WaitForFile(dir / "log.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(killed, SIGKILL);
    WaitForExit(killed);

    const fs::path shot = dir / "shot.png";
    // Exit 0 and a screenshot show the second start was not refused.
    EXPECT_EQ(WaitForExit(Start(dir, shot.string())), 0) << ReadFile(dir / "stderr.txt");
    EXPECT_TRUE(fs::exists(shot));
}

// With log.txt impossible in the program directory and in the user data
// directory, the operator is told once, and the program works on.
TEST_F(StartupTest, WithoutAnOperationLogTheOperatorIsToldAndTheProgramRunsOn) {
    AddUnlocker();
    const fs::path dir = InstallCopy("program", true);
    // Directories named log.txt, here and in the user data directory, so neither place can hold
    // the file.
    fs::create_directories(dir / "log.txt");
    fs::create_directories(m_root / "home" / ".local" / "share" / "Quillon" / "log.txt");
    const fs::path shot = dir / "shot.png";
    EXPECT_EQ(WaitForExit(Start(dir, shot.string())), 0) << ReadFile(dir / "stderr.txt");
    const std::string errors = ReadFile(dir / "stderr.txt");
    // Screenshot mode prints the warning box, answered like the connect box that follows it.
    EXPECT_NE(errors.find("Quillon: 警告: 无法创建操作日志文件"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Quillon: Quillon: 连接解锁器成功!"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(StartupTest, WithoutTheLibraryTheProgramSaysSoAndEndsWithMinusOne) {
    const fs::path dir = InstallCopy("program", false);
    // Ends with -1, seen as 255 since only the low 8 bits of an exit status reach the parent.
    EXPECT_EQ(WaitForExit(Start(dir, (dir / "shot.png").string())), 255);
    EXPECT_NE(ReadFile(dir / "stderr.txt")
                  .find("Quillon: 错误: 无法加载解锁器动态链接库文件，请重新安装！"),
              std::string::npos)
        << ReadFile(dir / "stderr.txt");
    // The start message is logged before the library fails to load.
    EXPECT_EQ(LogMessages(dir / "log.txt"), std::vector<std::string>{"程序启动"});
}

} // namespace
