// The library binding: each export looked up at each call, -1 when missing,
// init after load and cleanup before unload; a missing library ends the
// program with its message and exit code -1.
#include "frame_harness.h"

#include "app/library_binding.h"

#include <filesystem>

#include <wx/dynlib.h>

namespace {

// The six bindings' results through the frame, in table order: flush,
// write, read group, read by group, flush group, delete group.
std::vector<int> BindingResults(CUnlockerBindings& bindings) {
    transfer::UnlockerOperations& unlocker = bindings.UnlockerOperations();
    char buffer[64] = {};
    return {unlocker.Flush(),
            unlocker.Write("abc"),
            unlocker.ReadGroup(buffer, 10),
            unlocker.ReadByGroupExt(3, buffer, 20),
            unlocker.FlushByGroup(4),
            unlocker.DeleteGroup(5)};
}

class BindingTest : public FrameFixture {};

TEST_F(BindingTest, AMissingExportFailsOnlyItsOwnOperation) {
    MakeFrame(STUB_WITHOUT_DELETE_GROUP_DIR);
    ASSERT_TRUE(m_frame->IsLibraryLoaded());
    EXPECT_EQ(BindingResults(*m_frame), (std::vector<int>{7, 3, 1010, 30020, 104, -1}));
    EXPECT_EQ(ToU8(m_frame->GetPortText()), "COM9");
    EXPECT_EQ(StatusCaption(CMainFrame::kIdVersionButton), "   软件版本号: STUB-1");
}

TEST_F(BindingTest, WithoutConnectTheConnectFailsAndTheRestStillWorks) {
    MakeFrame(STUB_WITHOUT_CONNECT_DIR);
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.front().text, "连接解锁器失败，请检查USB线是否接好！");
    EXPECT_EQ(BindingResults(*m_frame), (std::vector<int>{7, 3, 1010, 30020, 104, 205}));
    EXPECT_TRUE(m_exitCodes.empty());
}

TEST_F(BindingTest, InitAfterLoadCleanupBeforeUnload) {
    const wxString path = wxString(STUB_WITHOUT_DELETE_GROUP_DIR) + "/libvaultix.so";
    wxDynamicLibrary watcher(path, wxDL_DEFAULT | wxDL_VERBATIM); // keeps the counters alive
    ASSERT_TRUE(watcher.IsLoaded());
    auto* inits = static_cast<int*>(watcher.GetSymbol("stub_init_calls"));
    auto* cleanups = static_cast<int*>(watcher.GetSymbol("stub_cleanup_calls"));
    const int initsBefore = *inits;
    const int cleanupsBefore = *cleanups;
    {
        LibraryBinding binding;
        ASSERT_TRUE(binding.Load(STUB_WITHOUT_DELETE_GROUP_DIR));
        EXPECT_EQ(*inits - initsBefore, 1);
        EXPECT_EQ(*cleanups - cleanupsBefore, 0);
        EXPECT_EQ(binding.DeleteGroup(1), -1);
    }
    EXPECT_EQ(*cleanups - cleanupsBefore, 1);
}

TEST_F(BindingTest, NoLibraryShowsItsMessageAndEndsWithMinusOne) {
    const std::string empty = PortDir() + "/empty-program-dir";
    std::filesystem::create_directory(empty);
    m_frame = new CMainFrame(empty);
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.front().text, "无法加载解锁器动态链接库文件，请重新安装！");
    EXPECT_EQ(m_shown.front().caption, "错误");
    EXPECT_FALSE(m_shown.front().hasParent);
    EXPECT_EQ(m_shown.front().buttons, prompts::Buttons::Ok);
    ASSERT_FALSE(m_exitCodes.empty());
    EXPECT_EQ(m_exitCodes.front(), -1);
    // Carrying on (as only a test does), every operation fails.
    EXPECT_EQ(BindingResults(*m_frame), std::vector<int>(6, -1));
}

} // namespace
