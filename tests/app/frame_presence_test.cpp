// The unlocker's presence: the status follows its port coming and going
// (and a hang-up), the program connects by itself when a device appears
// while not connected, never in the middle of the operator's work, and the
// operator's unsaved rows survive. Simulated unlockers linked into and
// removed from the watched port directory, the real frame and library.
#include "frame_harness.h"

#include "ui/prompts/device_task.h"
#include "ui/toolkit/gui_tool_button.h"
#include "records/record_view.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Ids = CMainFrame;
using Clock = std::chrono::steady_clock;

constexpr const char* kConnected = "已连接，通信串口：COM3";
constexpr const char* kNotConnected = "未连接";
constexpr const char* kConnectedBox = "连接解锁器成功!";
// The appearance settles, then the search: well within this.
constexpr int kAutoConnectMs = CMainFrame::kSettleDelayMs + 1000;

long Count(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

long Probes(unlocker_sim::Simulator& sim) {
    const auto commands = sim.ReceivedCommands();
    return std::count(commands.begin(), commands.end(), "AT+IBATTERY");
}

class PresenceTest : public FrameFixture {
protected:
    std::string Status() const { return StatusCaption(Ids::kIdConnectionButton); }
    bool StatusBecomes(const char* caption, int milliseconds) {
        return PumpUntil([&] { return Status() == caption; }, milliseconds);
    }
    CVaultixView* Records() const { return dynamic_cast<CVaultixView*>(m_frame->GetContentView()); }
    int Rows() const { return Records()->GetRecordList()->GetRowCount(RS_ALL); }
};

// Pulled: the port's entry goes. Hung up: the line dies while its entry
// stays (a killed simulator, a serial adapter whose unlocker went away), so
// no notification comes; the frame finds it by asking the library, without a
// word to the unlocker, within its one-second check.
TEST_F(PresenceTest, TheStatusFollowsThePortAndAHangUpWithinASecond) {
    enum class Loss { Pulled, HungUp };
    for (const Loss loss : {Loss::Pulled, Loss::HungUp}) {
        SCOPED_TRACE(loss == Loss::Pulled ? "pulled" : "hung up");
        auto& sim = AddUnlocker(3);
        MakeFrame();
        ASSERT_TRUE(m_frame->IsWatchingPorts());
        ASSERT_EQ(Status(), kConnected);
        m_shown.clear();
        const std::size_t commandsBefore = sim.ReceivedCommands().size();

        if (loss == Loss::Pulled) {
            sim.Stop(); // removes the link
        } else {
            unlocker_sim::Faults faults;
            faults.hangUpAfter = 0;
            faults.leaveLinkOnHangUp = true;
            sim.SetFaults(faults);
            ASSERT_TRUE(sim.WaitFor(3000));
            ASSERT_TRUE(std::filesystem::is_symlink(PortDir() + "/COM3"));
        }
        EXPECT_TRUE(StatusBecomes(kNotConnected, CMainFrame::kPresenceCheckMs + 1000));
        EXPECT_EQ(sim.ReceivedCommands().size(), commandsBefore) << "nothing sent to find out";
        EXPECT_EQ(m_frame->GetStatusButton(Ids::kIdConnectionButton)->GetImageIndex(), 1);
        EXPECT_EQ(StatusCaption(Ids::kIdBatteryButton), " 未知");
        EXPECT_EQ(StatusCaption(Ids::kIdVersionButton), " ");
        EXPECT_TRUE(m_shown.empty()) << "the loss is shown in the status only";

        // A device button now says so at once, without a time limit.
        const auto start = Clock::now();
        Records()->OnReadLocks();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_EQ(Texts(),
                  (std::vector<std::string>{"读取失败!\n解锁器未连接，请检查USB线是否接好！"}));
        // A write says so before any question.
        m_shown.clear();
        Records()->OnWriteToUnlocker();
        EXPECT_EQ(Texts(), (std::vector<std::string>{"写入解锁器失败，请检查USB线，并重试！\n"
                                                     "解锁器未连接，请检查USB线是否接好！"}));

        // Plugged in again: connected by itself, once.
        m_shown.clear();
        auto& again = AddUnlocker(3);
        EXPECT_TRUE(StatusBecomes(kConnected, kAutoConnectMs));
        PumpUntil([] { return false; }, 1500);
        EXPECT_EQ(Probes(again), 1);
        EXPECT_EQ(Count(Texts(), kConnectedBox), 1);
        EXPECT_EQ(StatusCaption(Ids::kIdVersionButton), "   软件版本号: V2.1");

        // A second device while connected changes nothing.
        auto& second = AddUnlocker(5);
        PumpUntil([] { return false; }, kAutoConnectMs);
        EXPECT_EQ(Probes(second), 0);
        EXPECT_EQ(Status(), kConnected);
        DestroyFrame();
        StopUnlockers();
        m_shown.clear();
    }
}

// Unplugged and plugged in again before the program looked: the port that
// was open belongs to a device that is gone, whatever its name. It is
// closed, and the device now behind the name is connected afresh, once.
TEST_F(PresenceTest, AQuickReplugConnectsAfreshOnce) {
    auto& first = AddUnlocker(3);
    MakeFrame();
    ASSERT_EQ(Status(), kConnected);
    first.Stop();
    auto& again = AddUnlocker(3); // before any event is handled
    m_shown.clear();
    EXPECT_TRUE(StatusBecomes(kNotConnected, 1000));
    EXPECT_TRUE(StatusBecomes(kConnected, kAutoConnectMs));
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Probes(again), 1);
    EXPECT_EQ(Count(Texts(), kConnectedBox), 1);
    // The port in use is the new device's: the record view read from it.
    const auto commands = again.ReceivedCommands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+IREADGROUP"), commands.end());
    EXPECT_EQ(Count(Texts(), "读取失败!"), 0);
}

// The port goes in the middle of a write: the write stops as "not
// connected" with the lines that really went out, and the status says so.
TEST_F(PresenceTest, APortLostMidWriteIsToldAsNotConnected) {
    auto& sim = AddUnlocker(3, "85", "V2.1", 10);
    MakeFrame();
    ASSERT_EQ(Rows(), 10);
    unlocker_sim::Faults faults;
    faults.hangUpAfter = 1 + 4; // the flush and four record lines, then gone
    sim.SetFaults(faults);
    m_shown.clear();
    m_questionAnswer = prompts::Answer::Yes;
    Records()->OnWriteToUnlocker();
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u) << "the question, then the outcome";
    // The fifth record may have gone out before the line was seen gone;
    // nothing after it did.
    const std::string told = texts[1];
    const std::string head = "写入解锁器失败，请检查USB线，并重试！\n已接受 4 条，共发送 ";
    EXPECT_TRUE(told == head + "4 条，未发送 6 条\n解锁器未连接，写入已停止" ||
                told == head + "5 条，未发送 5 条\n解锁器未连接，写入已停止")
        << told;
    EXPECT_TRUE(StatusBecomes(kNotConnected, 1000));
    EXPECT_TRUE(Records()->HasUnsavedChanges());
}

// A port that is there but held by another program: the failed connect
// says which, and why.
TEST_F(PresenceTest, AHeldPortIsNamedWhenTheConnectFails) {
    AddUnlocker(3);
    const std::string path = PortDir() + "/COM3";
    const int held = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0); // as the library holds a port
    MakeFrame();
    close(held);
    EXPECT_EQ(Status(), kNotConnected);
    EXPECT_EQ(Count(Texts(), "连接解锁器失败，请检查USB线是否接好！\n串口 COM3（" + path +
                                 "）无法打开：被其他程序占用"),
              1)
        << (Texts().empty() ? std::string() : Texts().front());
}

TEST_F(PresenceTest, AConnectWhoseVersionQueryFailsIsAFailedConnect) {
    auto& sim = AddUnlocker(3);
    unlocker_sim::Faults faults;
    faults.hangUpAfter = 2; // the battery probe and the clock, then gone
    sim.SetFaults(faults);
    MakeFrame();
    EXPECT_EQ(Count(Texts(), kConnectedBox), 0);
    EXPECT_EQ(Count(Texts(), "连接解锁器失败，请检查USB线是否接好！"), 1);
    EXPECT_EQ(Status(), kNotConnected);
    EXPECT_EQ(StatusCaption(Ids::kIdVersionButton), " ");
}

TEST_F(PresenceTest, NoAutomaticConnectDuringAMessageBoxOrADeviceTask) {
    MakeFrame(); // nothing to connect to
    ASSERT_EQ(Status(), kNotConnected);

    // A message box is open while the unlocker appears: the connect waits
    // for its answer.
    unlocker_sim::Simulator* plugged = nullptr;
    long probesDuringBox = -1;
    prompts::SetAskHandler([&](const prompts::Request& request) {
        m_shown.push_back({request.parent != nullptr, ToU8(request.text), ToU8(request.caption),
                           request.buttons});
        if (plugged == nullptr) {
            plugged = &AddUnlocker(3);
            PumpUntil([] { return false; }, kAutoConnectMs + 500);
            probesDuringBox = Probes(*plugged);
        }
        return prompts::Answer::Ok;
    });
    m_shown.clear();
    Command(CGOut::kCmdConnectUnlocker); // fails: its box is the one open
    ASSERT_NE(plugged, nullptr);
    EXPECT_EQ(probesDuringBox, 0);
    EXPECT_TRUE(StatusBecomes(kConnected, kAutoConnectMs));
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(Probes(*plugged), 1) << "one connect for one appearance";

    // Pulled, then plugged in while a device task runs: the connect waits
    // for its end.
    StopUnlockers();
    ASSERT_TRUE(StatusBecomes(kNotConnected, 1000));
    unlocker_sim::Simulator* during = nullptr;
    long probesDuringTask = -1;
    RunDeviceTask(m_frame, wxString::FromUTF8("正在测试…"), [&] {
        during = &AddUnlocker(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(kAutoConnectMs + 500));
        probesDuringTask = Probes(*during);
        return 0;
    });
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(probesDuringTask, 0);
    EXPECT_TRUE(StatusBecomes(kConnected, kAutoConnectMs));
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(Probes(*during), 1);
}

TEST_F(PresenceTest, UnsavedRowsSurviveAPullAndAReconnect) {
    auto& sim = AddUnlocker(3);
    MakeFrame();
    ASSERT_NE(Records(), nullptr);
    Records()->OnManualEntry();
    const int rows = Rows();
    ASSERT_TRUE(Records()->HasUnsavedChanges());

    sim.Stop();
    ASSERT_TRUE(StatusBecomes(kNotConnected, 1000));
    EXPECT_EQ(Rows(), rows);

    m_shown.clear();
    m_questionAnswer = prompts::Answer::No; // keep the rows
    AddUnlocker(3);
    ASSERT_TRUE(StatusBecomes(kConnected, kAutoConnectMs));
    PumpUntil([this] { return m_shown.size() >= 2; }, 2000);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].text, kConnectedBox);
    EXPECT_EQ(m_shown[1].buttons, prompts::Buttons::YesNo) << m_shown[1].text;
    EXPECT_EQ(Rows(), rows);
    EXPECT_TRUE(Records()->HasUnsavedChanges());
}

} // namespace
