// The connect command and the status tools, against the real library and a
// simulated unlocker.
#include "frame_harness.h"

#include "ui/toolkit/gui_mini_tool.h"
#include "ui/toolkit/gui_tool_button.h"

#include <algorithm>

namespace {

using Ids = CMainFrame;

// Exact match of a whole box text, not a prefix.
bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// These cases pin C-style integer parsing: leading blanks and a sign are skipped and trailing
// characters ignored ("  +7x" becomes 7, shown "7%"); text with no digits, and the empty field,
// read as 0; values outside 0 to 100 ("101", "-1") and values too large for the integer
// ("99999999999999999999") show "---".
TEST(BatteryText, ReadsTheFieldAsACIntegerAndShowsOnlyZeroToHundred) {
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {
        {"85", "85%"},
        {"100", "100%"},
        {"0", "0%"},
        {"101", "---"},
        {"-1", "---"},
        {"abc", "0%"},
        {"", "0%"},
        {"  +7x", "7%"},
        {"\t42 ", "42%"},
        {"-0", "0%"},
        {"99999999999999999999", "---"},
        {"-99999999999999999999", "---"},
    };
    // Streaming the field means a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(ToU8(BatteryText(c.field)), c.shown) << "field \"" << c.field << "\"";
}

// An empty subclass that gives these tests their own suite name while keeping FrameFixture's
// setup.
class ConnectTest : public FrameFixture {};

TEST_F(ConnectTest, StartUpConnectShowsPortBatteryAndVersionOnce) {
    auto& sim = AddUnlocker(3, "85", "V2.1");
    MakeFrame();
    // The condition never holds, so this waits the full 400 ms; a duplicate connect would have
    // that long to send a second battery probe.
    PumpUntil([] { return false; }, 400); // no second connect comes
    const auto commands = sim.ReceivedCommands();
    // Each connect sends one AT+IBATTERY probe, so this counts the connects.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "AT+IBATTERY"), 1);

    EXPECT_EQ(StatusCaption(Ids::kIdConnectionButton), "已连接，通信串口：COM3");
    EXPECT_EQ(m_frame->GetStatusButton(Ids::kIdConnectionButton)->GetImageIndex(), 0);
    EXPECT_EQ(StatusCaption(Ids::kIdBatteryButton), "85%");
    EXPECT_EQ(StatusCaption(Ids::kIdVersionButton), "   软件版本号: V2.1");
    EXPECT_EQ(ToU8(m_frame->GetPortText()), "COM3");
    EXPECT_EQ(ToU8(m_frame->GetBatteryText()), "85%");
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(std::count(texts.begin(), texts.end(), "连接解锁器成功!"), 1);
    EXPECT_EQ(m_shown.front().text, "连接解锁器成功!");
    // The caption comes from the application name set in the test main before any test runs.
    EXPECT_EQ(m_shown.front().caption, "Quillon");
    EXPECT_EQ(m_shown.front().buttons, prompts::Buttons::Ok);
    EXPECT_EQ(ToU8(m_frame->GetConnectionTool()->GetCaption()), "连接状态：");
    EXPECT_EQ(ToU8(m_frame->GetDeviceTool()->GetCaption()), "电池电量：");
}

TEST_F(ConnectTest, BatteryValuesAsTheUnlockerSendsThem) {
    const struct {
        const char* battery;
        const char* shown;
    } cases[] = {{"100", "100%"}, {"101", "---"}, {"-1", "---"}, {"abc", "0%"}};
    // Every case gets a fresh simulator and frame on the same port, so both are removed at the end
    // of each pass, before the next one reuses COM3.
    for (const auto& c : cases) {
        AddUnlocker(3, c.battery);
        MakeFrame();
        EXPECT_EQ(StatusCaption(Ids::kIdBatteryButton), c.shown) << "battery " << c.battery;
        EXPECT_TRUE(Contains(Texts(), "连接解锁器成功!")) << "battery " << c.battery;
        DestroyFrame();
        StopUnlockers();
        m_shown.clear();
    }
}

TEST_F(ConnectTest, FailedConnectAfterAGoodOneResetsTheStatus) {
    AddUnlocker(3);
    MakeFrame();
    ASSERT_EQ(ToU8(m_frame->GetPortText()), "COM3");
    // Stopping removes the COM3 link, so the manual connect below has nothing to open.
    StopUnlockers();
    m_shown.clear();

    Command(CGOut::kCmdConnectUnlocker);

    EXPECT_EQ(StatusCaption(Ids::kIdConnectionButton), "未连接");
    EXPECT_EQ(m_frame->GetStatusButton(Ids::kIdConnectionButton)->GetImageIndex(), 1);
    EXPECT_EQ(StatusCaption(Ids::kIdBatteryButton), " 未知");
    EXPECT_EQ(StatusCaption(Ids::kIdVersionButton), " ");
    EXPECT_EQ(m_frame->GetPortText(), "");
    EXPECT_EQ(m_frame->GetBatteryText(), "");
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.front().text, "连接解锁器失败，请检查USB线是否接好！");
    // The failure box of a manual connect is parented to the frame.
    EXPECT_TRUE(m_shown.front().hasParent);
}

TEST_F(ConnectTest, NoUnlockerAtStartUpShowsTheConnectFailureFirst) {
    MakeFrame();
    // Waits for up to 5 s for both boxes, because the read failure arrives after the connect
    // failure.
    PumpUntil([this] { return m_shown.size() >= 2; }, 5000);
    // Then the record view, shown after every connect, fails to read, and
    // says why.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"连接解锁器失败，请检查USB线是否接好！",
                                        "读取失败!\n解锁器未连接，请检查USB线是否接好！"}));
    EXPECT_EQ(StatusCaption(Ids::kIdConnectionButton), "未连接");
    EXPECT_EQ(StatusCaption(Ids::kIdBatteryButton), " 未知");
    // A failed start-up connect does not exit the program.
    EXPECT_TRUE(m_exitCodes.empty());
}

} // namespace
