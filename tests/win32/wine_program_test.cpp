// Quillon.exe under wine, as an operator gets it: installed silently by its
// installer into Program Files, started from there against the simulated
// unlocker on COM3, on the test's X display (Xvfb) in the operators' locale
// (code page 936). Screenshot mode (QUILLON_SCREENSHOT) makes OK-only message
// boxes answer themselves and print their texts, and ends the program once
// the first group's records are shown.
#include "tests/win32/wine_process.h"
#include "text/cp936.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using unlocker_sim::Options;
using unlocker_sim::Simulator;
using wine_runner::Launch;
using wine_runner::WineProcess;

const char kInstalledProgram[] = "C:\\Program Files\\Quillon\\Quillon.exe";
const char kChineseName[] = "禾朗电子锁管理程序";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// xdotool on the test's display: wine's top-level windows are X windows.
bool Xdo(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits until a top-level window whose whole title is `title` shows.
bool WaitForWindow(const std::string& title, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (Xdo("search --onlyvisible --name '^" + title + "$'"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Where the record view's "写入解锁器" button is on the 1280 x 800 screen of
// the test, the main window maximized (see docs/screenshot-windows.png).
constexpr int kWriteButtonX = 721;
constexpr int kWriteButtonY = 774;

class WineProgram : public ::testing::Test {
protected:
    static wine_runner::Settings Settings() { return wine_runner::BuildSettings(); }
    static fs::path DriveC() { return fs::path(Settings().prefix) / "drive_c"; }
    static fs::path InstallDir() { return DriveC() / "Program Files" / "Quillon"; }
    static fs::path LogFile() { return InstallDir() / "log.txt"; }

    // The installer runs once for the whole suite, as an operator runs it.
    static void SetUpTestSuite() {
        if (!wine_runner::WhyWineCannotRun(Settings()).empty())
            return;
        wine_runner::StopWineServer(Settings());
        std::error_code ec;
        fs::remove_all(InstallDir(), ec);
        // No window manager under Xvfb: wine places and sizes its windows
        // itself, so that the maximized main window fills the screen.
        WineProcess x11(Settings(), {"reg",
                                     {"add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                                      "/t", "REG_SZ", "/d", "N", "/f"},
                                     QUILLON_WIN32_BIN_DIR,
                                     {}});
        x11.Start();
        x11.Wait(60);
        WineProcess setup(Settings(), {QUILLON_SETUP_EXE, {"/S"}, QUILLON_WIN32_BIN_DIR, {}});
        s_installed = setup.Start() && setup.Wait(120) && setup.ExitStatus() == 0 &&
                      fs::exists(InstallDir() / "Quillon.exe");
        s_installOutput = setup.Output();
    }

    static void TearDownTestSuite() { wine_runner::StopWineServer(Settings()); }

    void SetUp() override {
        if (const std::string why = wine_runner::WhyWineCannotRun(Settings()); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(s_installed) << s_installOutput;
        wine_runner::RemoveComLinks(Settings());
    }

    void TearDown() override {
        if (m_sim)
            m_sim->Stop();
        wine_runner::RemoveComLinks(Settings());
    }

    // Waits until the simulator has received `count` commands starting with
    // `prefix`: the device task that sends them has then ended, and with it
    // its progress dialog (also titled "Quillon").
    static bool WaitForCommands(const Simulator& sim, const std::string& prefix, int count) {
        for (int i = 0; i < 1200; ++i) {
            const std::vector<std::string> commands = sim.ReceivedCommands();
            if (std::count_if(commands.begin(), commands.end(), [&](const std::string& c) {
                    return c.rfind(prefix, 0) == 0;
                }) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    Simulator& StartUnlocker(int port) {
        Options options;
        options.groups = unlocker_sim::SampleGroups(2, 5);
        options.linkPath = wine_runner::ComLinkPath(Settings(), port);
        m_sim = std::make_unique<Simulator>(std::move(options));
        std::string error;
        EXPECT_TRUE(m_sim->Start(&error)) << error;
        return *m_sim;
    }

    // The program in the operators' locale, on the display of the test.
    static Launch Program(const std::string& program, const std::string& screenshot) {
        Launch launch{
            program, {}, DriveC().string(), {{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}}};
        if (!screenshot.empty())
            launch.env.push_back({"QUILLON_SCREENSHOT", screenshot});
        return launch;
    }

    std::unique_ptr<Simulator> m_sim;
    static inline bool s_installed = false;
    static inline std::string s_installOutput;
};

TEST_F(WineProgram, InstallerPutsTheProgramTheLibraryAndAShortcutInPlace) {
    EXPECT_TRUE(fs::exists(InstallDir() / "Quillon.exe"));
    EXPECT_TRUE(fs::exists(InstallDir() / "vaultix.dll"));
    EXPECT_TRUE(fs::exists(InstallDir() / "uninstall.exe"));
    const fs::path shortcut = DriveC() / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" /
                              "Programs" / (std::string(kChineseName) + ".lnk");
    EXPECT_TRUE(fs::exists(shortcut)) << shortcut;
}

TEST_F(WineProgram, StartsFromProgramFilesConnectsAndShowsTheFirstGroup) {
    Simulator& sim = StartUnlocker(3);
    const fs::path image = DriveC() / "quillon-start.bmp";
    fs::remove(image);
    const std::uintmax_t logBefore = fs::exists(LogFile()) ? fs::file_size(LogFile()) : 0;

    WineProcess program(Settings(), Program(kInstalledProgram, "C:\\quillon-start.bmp"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.Wait(180)) << program.Output();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds_until_first_group_shown_and_saved", std::to_string(seconds));
    std::printf("start until the first group was shown and saved: %.2f s\n", seconds);

    const std::string output = program.Output();
    EXPECT_EQ(program.ExitStatus(), 0) << output;
    EXPECT_TRUE(Contains(output, "连接解锁器成功!")) << output;
    const std::string bmp = ReadFile(image);
    EXPECT_GT(bmp.size(), 100000u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");

    const std::vector<std::string> commands = sim.ReceivedCommands();
    auto sent = [&](const std::string& command) {
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    };
    EXPECT_TRUE(sent("AT+IBATTERY"));
    EXPECT_TRUE(sent("AT+IREADGROUP"));
    EXPECT_TRUE(sent("AT+IREADLOCK2=1"));

    // The log beside the installed program: its start line, in code page 936.
    const std::string log = ReadFile(LogFile()).substr(logBefore);
    EXPECT_TRUE(Contains(log, text::ToCp936("程序启动"))) << log;
}

// The operator's way, with real message boxes: OK on the connect message,
// a click on "写入解锁器", Yes on its question, OK on its result.
TEST_F(WineProgram, WritesTheShownGroupToTheUnlocker) {
    Simulator& sim = StartUnlocker(3);
    const std::uintmax_t logBefore = fs::exists(LogFile()) ? fs::file_size(LogFile()) : 0;
    WineProcess program(Settings(), Program(kInstalledProgram, ""));
    ASSERT_TRUE(program.Start());

    // The connect ends with the version query; then its message shows.
    ASSERT_TRUE(WaitForCommands(sim, "AT+IVERSION", 1)) << program.Output();
    ASSERT_TRUE(WaitForWindow("Quillon", 60)) << "no connect message\n" << program.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdo("key Return");
    // The record view reads the group list and the first group.
    ASSERT_TRUE(WaitForCommands(sim, "AT+IREADLOCK2=1", 1));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    sim.ClearReceived();
    Xdo("mousemove " + std::to_string(kWriteButtonX) + " " + std::to_string(kWriteButtonY) +
        " click 1");
    // The question before the write (Yes is its default for a group read whole).
    ASSERT_TRUE(WaitForWindow("确认", 60)) << "no question before the write";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdo("key Return");
    ASSERT_TRUE(WaitForCommands(sim, "AT+IWRITELOCK=", 5)) << "the write did not start";
    // The group read back is the write's last command.
    ASSERT_TRUE(WaitForCommands(sim, "AT+IREADLOCK2=1", 1)) << "the group was not read back";
    ASSERT_TRUE(WaitForWindow("Quillon", 60)) << "no write result message";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdo("key Return");

    // The group was flushed and its five records written back.
    const std::vector<std::string> commands = sim.ReceivedCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "AT+IFLUSHGROUP=1");
    const auto writes = std::count_if(commands.begin(), commands.end(), [](const std::string& c) {
        return c.rfind("AT+IWRITELOCK=1,", 0) == 0;
    });
    EXPECT_EQ(writes, 5);
    EXPECT_EQ(sim.Groups().front().records.size(), 5u);

    program.Kill();
    wine_runner::StopWineServer(Settings());
    const std::string log = ReadFile(LogFile()).substr(logBefore);
    EXPECT_TRUE(Contains(log, text::ToCp936("写入电子锁信息到解锁器"))) << log;
}

TEST_F(WineProgram, ASecondCopyIsRefusedWhileTheFirstRuns) {
    // The first copy finds no unlocker and waits in its connect failure
    // message.
    const std::uintmax_t logBefore = fs::exists(LogFile()) ? fs::file_size(LogFile()) : 0;
    WineProcess first(Settings(), Program(kInstalledProgram, ""));
    ASSERT_TRUE(first.Start());
    const std::string started = text::ToCp936("程序启动");
    for (int i = 0; i < 600 && first.Running(); ++i) {
        if (Contains(ReadFile(LogFile()).substr(logBefore), started))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2)); // past its instance check
    ASSERT_TRUE(first.Running()) << first.Output();

    WineProcess second(Settings(), Program(kInstalledProgram, "C:\\quillon-second.bmp"));
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.Wait(120)) << second.Output();
    EXPECT_NE(second.ExitStatus(), 0);
    EXPECT_TRUE(Contains(second.Output(), "已经启动了一个相同的程序，不能同时运行多个相同程序，"
                                          "本程序将自动退出！"))
        << second.Output();
    EXPECT_TRUE(first.Running());
    first.Kill();
    wine_runner::StopWineServer(Settings());

    // Both copies logged their start; the refused one its exit as well.
    const std::string log = ReadFile(LogFile()).substr(logBefore);
    std::size_t starts = 0;
    for (std::size_t at = log.find(started); at != std::string::npos;
         at = log.find(started, at + 1))
        ++starts;
    EXPECT_EQ(starts, 2u) << log;
    EXPECT_TRUE(Contains(log, text::ToCp936("系统退出"))) << log;
}

TEST_F(WineProgram, WithoutTheLibraryItSaysSoAndEndsWithMinusOne) {
    const fs::path alone = DriveC() / "quillon-without-dll";
    fs::remove_all(alone);
    fs::create_directories(alone);
    fs::copy_file(fs::path(QUILLON_WIN32_BIN_DIR) / "Quillon.exe", alone / "Quillon.exe");

    WineProcess program(Settings(), Program("C:\\quillon-without-dll\\Quillon.exe",
                                            "C:\\quillon-without-dll\\never.bmp"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.Wait(120)) << program.Output();
    EXPECT_EQ(program.ExitStatus(), 255); // -1
    EXPECT_TRUE(Contains(program.Output(), "错误: 无法加载解锁器动态链接库文件，请重新安装！"))
        << program.Output();
    EXPECT_FALSE(fs::exists(alone / "never.bmp"));
}

// Last: the uninstaller removes the program and its shortcut, and leaves the
// operator's log.
TEST_F(WineProgram, UninstallerLeavesTheLog) {
    ASSERT_TRUE(fs::exists(LogFile()));
    // The uninstaller copies itself elsewhere, starts the copy and returns;
    // the copy removes its files, itself last.
    WineProcess uninstall(
        Settings(), {"C:\\Program Files\\Quillon\\uninstall.exe", {"/S"}, DriveC().string(), {}});
    ASSERT_TRUE(uninstall.Start());
    ASSERT_TRUE(uninstall.Wait(120)) << uninstall.Output();
    for (int i = 0; i < 600 && fs::exists(InstallDir() / "uninstall.exe"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(InstallDir() / "Quillon.exe"));
    EXPECT_FALSE(fs::exists(InstallDir() / "vaultix.dll"));
    EXPECT_TRUE(fs::exists(LogFile()));
    const fs::path shortcut = DriveC() / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" /
                              "Programs" / (std::string(kChineseName) + ".lnk");
    EXPECT_FALSE(fs::exists(shortcut));
}

} // namespace
