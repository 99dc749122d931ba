// The unlocker's presence: the status follows its port coming and going
// (and a hang-up), the program connects by itself when a device appears
// while not connected, never in the middle of the operator's work, and the
// operator's unsaved rows survive. Simulated unlockers linked into and
// removed from the watched port directory, the real frame and library.
#include "frame_harness.h"

#include "app/device_task.h"
#include "app/toolkit/gui_tool_button.h"
#include "records/record_view.h"
#include "ui/reportlist/grid_list_ctrl.h"

#include <algorithm>
#include <chrono>
#include <thread>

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

TEST_F(PresenceTest, TheStatusFollowsThePortAndAHangUpWithinASecond) {
    enum class Loss { Pulled, HungUp };
    for (const Loss loss : {Loss::Pulled, Loss::HungUp}) {
        SCOPED_TRACE(loss == Loss::Pulled ? "pulled" : "hung up");
        auto& sim = AddUnlocker(3);
        MakeFrame();
        ASSERT_TRUE(m_frame->IsWatchingPorts());
        ASSERT_EQ(Status(), kConnected);
        m_shown.clear();

        if (loss == Loss::Pulled) {
            sim.Stop(); // removes the link
        } else {
            unlocker_sim::Faults faults;
            faults.hangUpAfter = 0;
            sim.SetFaults(faults);
            ASSERT_TRUE(sim.WaitFor(3000));
        }
        EXPECT_TRUE(StatusBecomes(kNotConnected, 1000));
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
