// The pieces of quillon-cli that need no unlocker: the safe file writer.
#include "tests/quillon-cli/cli_harness.h"
#include "tools/quillon-cli/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

std::size_t EntriesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

TEST(SafeFileTest, ReplacesTheTargetWholeOrLeavesEverythingAsItWas) {
    clitest::TempDir dir;
    std::string reason;
    const std::string file = dir / "out.txt";
    ASSERT_TRUE(cli::WriteFileSafely(file, "new\r\n", reason)) << reason;
    EXPECT_EQ(test_files::ReadFile(file), "new\r\n");
    ASSERT_TRUE(cli::WriteFileSafely(file, std::string(), reason)) << reason;
    EXPECT_EQ(test_files::ReadFile(file), "");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // A directory in the way: the rename fails, the temporary file goes.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_FALSE(cli::WriteFileSafely(dir / "taken", "x", reason));
    EXPECT_NE(reason.find("无法替换文件"), std::string::npos) << reason;
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);

    EXPECT_FALSE(cli::WriteFileSafely(dir / "missing/out.txt", "x", reason));
    EXPECT_NE(reason.find("无法创建文件"), std::string::npos) << reason;
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

// mkstemp makes 0600 files; an export must be readable like any new file.
TEST(SafeFileTest, ANewFileGetsThePermissionsOfTheUmask) {
    clitest::TempDir dir;
    std::string reason;
    ASSERT_TRUE(cli::WriteFileSafely(dir / "mode.txt", "x", reason)) << reason;
    const mode_t mask = umask(0);
    umask(mask);
    const auto perms = std::filesystem::status(dir / "mode.txt").permissions();
    EXPECT_EQ(static_cast<unsigned>(perms), 0666u & ~static_cast<unsigned>(mask));
}
