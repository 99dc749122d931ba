// The operation log writer, checked on the bytes of the file it writes.
#include "cp936.h"
#include "oplog.h"
#include "tests/common/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_files::ReadFile;

// Splits file contents at CR LF; fails the test for any line end that is not
// CR LF and for a last line without one.
std::vector<std::string> CrLfLines(const std::string& contents) {
    // Lines are still collected after a failed check, so the caller's own checks report on what
    // the file held.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        const std::size_t lf = contents.find('\n', start);
        EXPECT_NE(lf, std::string::npos) << "last line has no line end";
        if (lf == std::string::npos) {
            lines.push_back(contents.substr(start));
            break;
        }
        EXPECT_TRUE(lf > start && contents[lf - 1] == '\r') << "LF without CR";
        // The CR is dropped only when it comes right before the LF; a bare LF was already reported
        // above.
        const std::size_t end = (lf > start && contents[lf - 1] == '\r') ? lf - 1 : lf;
        const std::string line = contents.substr(start, end - start);
        EXPECT_EQ(line.find('\r'), std::string::npos) << "stray CR inside a line";
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

struct LogLine {
    std::string level, time, message;
};

// Splits at the first two '|' only, so the message keeps any later '|'; with fewer than two it
// fails the test and returns empty fields.
LogLine SplitLogLine(const std::string& line) {
    LogLine parts;
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    if (bar2 == std::string::npos) {
        ADD_FAILURE() << "not a log line: " << line;
        return parts;
    }
    parts.level = line.substr(0, bar1);
    parts.time = line.substr(bar1 + 1, bar2 - bar1 - 1);
    parts.message = line.substr(bar2 + 1);
    return parts;
}

class OplogTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        m_dir = fs::temp_directory_path() /
                ("oplog_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The log is closed before the directory is set, because while a file is open the path
        // stays on that file.
        CloseLog();
        SetLogDirectory(m_dir.string());
    }
    void TearDown() override {
        CloseLog();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    fs::path LogPath() const { return m_dir / "log.txt"; }

    fs::path m_dir;
};

} // namespace

TEST_F(OplogTest, LogPathIsDirectoryAndLogTxt) {
    // With or without a trailing slash, the directory and "log.txt" are joined by one '/'.
    EXPECT_EQ(GetLogFilePath(), (m_dir / "log.txt").string());
    SetLogDirectory("/opt/quillon/");
    EXPECT_EQ(GetLogFilePath(), "/opt/quillon/log.txt");
    SetLogDirectory("/opt/quillon");
    EXPECT_EQ(GetLogFilePath(), "/opt/quillon/log.txt");
}

TEST_F(OplogTest, LogPathIsTheOpenFileUntilItIsClosed) {
    ASSERT_EQ(OpenLog(), 0);
    SetLogDirectory("/opt/quillon");
    EXPECT_EQ(GetLogFilePath(), LogPath().string());
    CloseLog();
    EXPECT_EQ(GetLogFilePath(), "/opt/quillon/log.txt");
}

TEST_F(OplogTest, LineIsLevelLocalTimeAndMessageEndedByCrLf) {
    ASSERT_EQ(OpenLog(), 0);
    const std::string start = Cp936("程序启动");
    // The seconds read before and after the call bracket the time the line was written, so its
    // time field must match one of them.
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(WriteLog(1, "%s", start.c_str()), 0);
    const std::time_t after = std::time(nullptr);

    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    const LogLine line = SplitLogLine(lines[0]);
    EXPECT_EQ(line.level, "1");
    EXPECT_EQ(line.message, start);

    // The time is one of the seconds around the call, in local time, in the
    // fixed layout with 年 月 日 as code page 936 bytes.
    bool matched = false;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%04d%s%02d%s%02d%s %02d:%02d:%02d",
                      local.tm_year + 1900, Cp936("年").c_str(), local.tm_mon + 1,
                      Cp936("月").c_str(), local.tm_mday, Cp936("日").c_str(), local.tm_hour,
                      local.tm_min, local.tm_sec);
        matched = matched || line.time == expected;
    }
    EXPECT_TRUE(matched) << line.time;
    // 23 bytes: the year's 4 digits, each of 年, 月 and 日 as 2 bytes in code page 936, the 2-digit
    // month and day, a space and 8 for hh:mm:ss.
    ASSERT_EQ(line.time.size(), 4u + 2 + 2 + 2 + 2 + 2 + 1 + 8);
}

TEST_F(OplogTest, TimeFieldIsZeroPaddedAndUsesTheTwentyFourHourClock) {
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    // With TZ set to UTC0, local time equals UTC, so timegm values give exactly the shown wall
    // clock times; the old TZ is put back at the end, since EXPECT failures do not return early.
    setenv("TZ", "UTC0", 1);
    tzset();

    std::tm newYear{};
    newYear.tm_year = 2011 - 1900;
    newYear.tm_mon = 0;
    newYear.tm_mday = 1;
    newYear.tm_sec = 5;
    EXPECT_EQ(FormatLogTime(timegm(&newYear)), Cp936("2011年01月01日 00:00:05"));

    std::tm afternoon{};
    afternoon.tm_year = 2010 - 1900;
    afternoon.tm_mon = 4;
    afternoon.tm_mday = 7;
    afternoon.tm_hour = 14;
    afternoon.tm_min = 3;
    afternoon.tm_sec = 9;
    EXPECT_EQ(FormatLogTime(timegm(&afternoon)), Cp936("2010年05月07日 14:03:09"));

    std::tm lastSecond{};
    lastSecond.tm_year = 2010 - 1900;
    lastSecond.tm_mon = 11;
    lastSecond.tm_mday = 31;
    lastSecond.tm_hour = 23;
    lastSecond.tm_min = 59;
    lastSecond.tm_sec = 59;
    EXPECT_EQ(FormatLogTime(timegm(&lastSecond)), Cp936("2010年12月31日 23:59:59"));

    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(OplogTest, LevelIsPrintedAsPlainDecimal) {
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(0, "a");
    WriteLog(1, "b");
    // A negative level is written with its minus sign, and a level of two digits in full, with no
    // padding.
    WriteLog(-2, "c");
    WriteLog(12, "d");
    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(SplitLogLine(lines[0]).level, "0");
    EXPECT_EQ(SplitLogLine(lines[1]).level, "1");
    EXPECT_EQ(SplitLogLine(lines[2]).level, "-2");
    EXPECT_EQ(SplitLogLine(lines[3]).level, "12");
    EXPECT_EQ(SplitLogLine(lines[3]).message, "d");
}

TEST_F(OplogTest, EveryLineIsInTheFileWhenWriteLogReturns) {
    ASSERT_EQ(OpenLog(), 0);
    for (int i = 0; i < 5; ++i) {
        // The file is read through a separate stream after each call, so each line must already be
        // in the file when WriteLog returns, not only when the log is closed.
        WriteLog(1, "line %d", i);
        // Read through a stream of our own while the writer keeps its open.
        const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(SplitLogLine(lines.back()).message, "line " + std::to_string(i));
    }
}

TEST_F(OplogTest, WriteBeforeOpenChangesNothing) {
    // Before OpenLog, WriteLog still returns 0 but creates no file.
    EXPECT_EQ(WriteLog(1, "lost"), 0);
    EXPECT_FALSE(fs::exists(LogPath()));

    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "kept");
    ASSERT_EQ(CloseLog(), 0);
    const std::string contents = ReadFile(LogPath());
    // After CloseLog, WriteLog returns 0 and the file's bytes stay as they were.
    EXPECT_EQ(WriteLog(1, "after close"), 0);
    EXPECT_EQ(ReadFile(LogPath()), contents);
    EXPECT_EQ(CloseLog(), 0); // closing twice is harmless
}

TEST_F(OplogTest, FailedOpenReportsOnStderrAndDropsLaterLines) {
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "first");
    const std::string contents = ReadFile(LogPath());

    // A directory below a regular file cannot exist, not even for root.
    std::ofstream(m_dir / "plain").put('x');
    // A path below a regular file cannot be created, so the next OpenLog fails.
    SetLogDirectory((m_dir / "plain" / "sub").string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenLog(), -1);
    // The failure is reported on stderr with "cannot open log!", and OpenLog returns -1.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open log!"), std::string::npos);

    // The stream of the first directory was closed first: nothing goes there.
    EXPECT_EQ(WriteLog(1, "dropped"), 0);
    EXPECT_EQ(ReadFile(LogPath()), contents);
}

TEST_F(OplogTest, PercentSignsInAnArgumentAreLoggedUnchanged) {
    ASSERT_EQ(OpenLog(), 0);
    const std::string format = Cp936("导出电子锁信息到文件[%s]");
    const char* path = "C:/a%sb%d";
    // The path holds %s and %d; they must come out unchanged, so the argument is not read as a
    // format a second time.
    WriteLog(1, format.c_str(), path);
    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(SplitLogLine(lines[0]).message, Cp936("导出电子锁信息到文件[C:/a%sb%d]"));
}

TEST_F(OplogTest, LineBreaksInsideAnArgumentDoNotStartANewLine) {
    ASSERT_EQ(OpenLog(), 0);
    // Each CR and each LF in the argument becomes a space: "a\nb\r\n" gives "a b  " with two
    // spaces, so the forged text stays inside one line.
    WriteLog(1, "[%s]", "a\nb\r\n0|forged|line");
    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(SplitLogLine(lines[0]).message, "[a b  0|forged|line]");
}

TEST_F(OplogTest, LongMessagesAreWrittenWhole) {
    ASSERT_EQ(OpenLog(), 0);
    const std::string longText(20000, 'x');
    // 20000 bytes must be written whole, and the next line must still start on a line of its own.
    WriteLog(1, "%s", longText.c_str());
    WriteLog(1, "next");
    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitLogLine(lines[0]).message, longText);
    EXPECT_EQ(SplitLogLine(lines[1]).message, "next");
}

TEST_F(OplogTest, ClearThenOneLineLeavesExactlyThatLine) {
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "one");
    WriteLog(1, "two");
    // ClearLog empties the file while it is open, so the line written next is the only one.
    EXPECT_EQ(ClearLog(), 0);
    const std::string cleared = Cp936("清空日志");
    WriteLog(1, "%s", cleared.c_str());

    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(SplitLogLine(lines[0]).level, "1");
    EXPECT_EQ(SplitLogLine(lines[0]).message, cleared);
}

TEST_F(OplogTest, ClearWithoutAnOpenLogCreatesAnEmptyFileAndOpensIt) {
    {
        // An existing log without an open stream: ClearLog must truncate it to zero bytes and
        // leave the log open for writing.
        std::ofstream old(LogPath(), std::ios::binary);
        old << "1|old|line\r\n";
    }
    EXPECT_EQ(ClearLog(), 0);
    EXPECT_TRUE(fs::exists(LogPath()));
    EXPECT_EQ(fs::file_size(LogPath()), 0u);
    WriteLog(1, "fresh");
    EXPECT_EQ(CrLfLines(ReadFile(LogPath())).size(), 1u);
}

TEST_F(OplogTest, OpeningTwiceKeepsOneStream) {
    ASSERT_EQ(OpenLog(), 0);
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "once");
    EXPECT_EQ(CrLfLines(ReadFile(LogPath())).size(), 1u);

    // Exactly one descriptor of this process refers to the log file.
    int handles = 0;
    // Each entry of /proc/self/fd is a link to the file behind a descriptor; counting the links to
    // log.txt shows that the second OpenLog opened nothing more.
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target == LogPath())
            ++handles;
    }
    EXPECT_EQ(handles, 1);
}

TEST_F(OplogTest, AppendsToAnExistingLogAndKeepsItsLines) {
    {
        std::ofstream old(LogPath(), std::ios::binary);
        old << "1|earlier|line\r\n";
    }
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "later");
    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1|earlier|line");
    EXPECT_EQ(SplitLogLine(lines[1]).message, "later");
}

TEST_F(OplogTest, AnotherStreamAppendingToTheSameFileInterleavesWholeLines) {
    ASSERT_EQ(OpenLog(), 0);
    // A second stream opened for append by the test, flushed after its line, so all three lines
    // land in the order they were written.
    std::FILE* other = std::fopen(LogPath().c_str(), "ab");
    ASSERT_NE(other, nullptr);
    WriteLog(1, "ours 1");
    std::fputs("2|theirs|1\r\n", other);
    std::fflush(other);
    WriteLog(1, "ours 2");
    std::fclose(other);

    const std::vector<std::string> lines = CrLfLines(ReadFile(LogPath()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(SplitLogLine(lines[0]).message, "ours 1");
    EXPECT_EQ(lines[1], "2|theirs|1");
    EXPECT_EQ(SplitLogLine(lines[2]).message, "ours 2");
}

TEST_F(OplogTest, TwoProcessesWritingAtOnceKeepEveryLineWhole) {
    ASSERT_EQ(OpenLog(), 0);
    constexpr int kLines = 200;
    const std::string ours(3000, 'p');
    const std::string theirs(5000, 'c');

    // The child inherits the parent's state at the fork and writes 200 lines of 5000 bytes while
    // the parent writes 200 of 3000; every line in the file must be one of the two whole messages.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A second copy of the program: a stream of its own on the same file.
        if (OpenLog() != 0)
            ::_exit(1);
        for (int i = 0; i < kLines; ++i)
            WriteLog(2, "%s", theirs.c_str());
        CloseLog();
        ::_exit(0);
    }
    for (int i = 0; i < kLines; ++i)
        WriteLog(1, "%s", ours.c_str());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    int oursSeen = 0, theirsSeen = 0;
    for (const std::string& line : CrLfLines(ReadFile(LogPath()))) {
        const LogLine parts = SplitLogLine(line);
        if (parts.level == "1" && parts.message == ours)
            ++oursSeen;
        else if (parts.level == "2" && parts.message == theirs)
            ++theirsSeen;
        else
            ADD_FAILURE() << "torn line of " << line.size() << " bytes";
    }
    EXPECT_EQ(oursSeen, kLines);
    EXPECT_EQ(theirsSeen, kLines);
}

TEST_F(OplogTest, ProgramDirectoryIsChosenWhenTheLogCanBeWrittenThere) {
    const fs::path fallback = m_dir / "user" / "data";
    // When the program directory can take the log, it is chosen, and the fallback directory is not
    // even created.
    EXPECT_EQ(ChooseLogDirectory(m_dir.string(), fallback.string()), m_dir.string());
    EXPECT_FALSE(fs::exists(fallback));
}

TEST_F(OplogTest, UserDirectoryIsChosenAndCreatedWhenTheProgramDirectoryIsUnusable) {
    std::ofstream(m_dir / "plain").put('x');
    const fs::path unusable = m_dir / "plain" / "bin";
    const fs::path fallback = m_dir / "home" / ".local" / "share" / "Quillon";

    // The program directory lies below a regular file, so the fallback is chosen, and its missing
    // parents are created with it.
    const std::string chosen = ChooseLogDirectory(unusable.string(), fallback.string());
    EXPECT_EQ(chosen, fallback.string());
    EXPECT_TRUE(fs::is_directory(fallback));

    SetLogDirectory(chosen);
    ASSERT_EQ(OpenLog(), 0);
    WriteLog(1, "here");
    EXPECT_EQ(CrLfLines(ReadFile(fallback / "log.txt")).size(), 1u);
}

TEST_F(OplogTest, ReadOnlyLogFileInTheProgramDirectoryCountsAsUnusable) {
    {
        std::ofstream old(LogPath(), std::ios::binary);
        old << "1|old|line\r\n";
    }
    fs::permissions(LogPath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path fallback = m_dir / "fallback";
    // Without root, the read-only log.txt alone must make the choice fall back.
    if (::geteuid() != 0) {
        EXPECT_EQ(ChooseLogDirectory(m_dir.string(), fallback.string()), fallback.string());
        return;
    }
    // The administrator may write any file: the choice is made by an
    // ordinary account (nobody) in a child, in a folder it may write.
    fs::permissions(m_dir, fs::perms::all);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is set before the user, since after setuid the process may no longer change
        // its group; exit code 2 reports either failure.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(ChooseLogDirectory(m_dir.string(), fallback.string()) == fallback.string() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: the read-only log "
                                         "file was taken as usable";
}
