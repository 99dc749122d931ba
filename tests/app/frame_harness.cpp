/*
 * Supplies the fixture and event helpers that the main frame's GUI tests share. SetUp makes a
 * private temporary directory, exports it as VAULTIX_PORT_DIR, sends every prompt into m_shown and
 * records exit codes instead of exiting; TearDown undoes all of this after destroying the frame
 * and stopping the simulators. AddUnlocker links each simulator into that directory as COMn.
 * MakeFrame then pumps events until a connect result box has been recorded. Command and Pump drive
 * wx synchronously, so a test checks state straight after each call.
 */
#include "frame_harness.h"

#include "ui/toolkit/gui_tool_button.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/utils.h>

namespace {

// The success and failure texts of the start-up connect; either one at the start of a recorded box
// means that connect has finished.
const char* const kConnectMessages[] = {"连接解锁器成功!", "连接解锁器失败，请检查USB线是否接好！"};

} // namespace

std::string ToU8(const wxString& text) {
    // length() keeps every byte of the UTF-8 conversion, embedded NULs included, where a C-string
    // copy would stop at the first one.
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

void Pump() {
    // Several rounds, because handling one event can queue more events or idle work; three rounds
    // are not proven to drain everything.
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // done is checked before each pump, so a condition that already holds returns true without
    // pumping; the deadline is checked only between rounds, so it can run over by one pump plus 10
    // ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump();
        wxMilliSleep(10);
    }
    return true;
}

void FrameFixture::SetUp() {
    char pattern[] = "/tmp/quillon-frame-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the real directory; a failed
    // ASSERT ends SetUp and the test.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    setenv("VAULTIX_PORT_DIR", m_dir.c_str(), 1);
    prompts::SetAskHandler([this](const prompts::Request& request) {
        m_shown.push_back({request.parent != nullptr, ToU8(request.text), ToU8(request.caption),
                           request.buttons});
        // Boxes with only Ok get Ok; every other box gets m_questionAnswer, which defaults to No,
        // so a test sets it before it triggers a question.
        return request.buttons == prompts::Buttons::Ok ? prompts::Answer::Ok : m_questionAnswer;
    });
    CMainFrame::SetExitFunction([this](int code) { m_exitCodes.push_back(code); });
}

void FrameFixture::TearDown() {
    // The frame goes first, while the recording prompt and exit handlers are still installed and
    // the simulators still run.
    DestroyFrame();
    StopUnlockers();
    prompts::SetAskHandler({});
    CMainFrame::SetExitFunction({});
    std::filesystem::remove_all(m_dir);
    unsetenv("VAULTIX_PORT_DIR");
}

unlocker_sim::Simulator& FrameFixture::AddUnlocker(int port, const std::string& battery,
                                                   const std::string& version, int records) {
    unlocker_sim::Options options;
    options.linkPath = m_dir + "/COM" + std::to_string(port);
    options.groups = unlocker_sim::SampleGroups(2, records);
    options.battery = battery;
    options.version = version;
    auto sim = std::make_unique<unlocker_sim::Simulator>(std::move(options));
    std::string error;
    // EXPECT rather than ASSERT, because this function returns a reference; a failed start is
    // reported and the simulator is still kept.
    EXPECT_TRUE(sim->Start(&error)) << error;
    m_sims.push_back(std::move(sim));
    // The reference stays valid until StopUnlockers or TearDown, because m_sims holds unique_ptrs
    // and growing the vector does not move the simulators.
    return *m_sims.back();
}

void FrameFixture::StopUnlockers() {
    for (auto& sim : m_sims)
        sim->Stop();
    m_sims.clear();
}

CMainFrame* FrameFixture::MakeFrame(const wxString& libraryDirectory) {
    m_frame = new CMainFrame(libraryDirectory);
    wxTheApp->SetTopWindow(m_frame);
    m_frame->SetSize(1000, 700);
    m_frame->Show();
    const bool connected = PumpUntil([this] {
        for (const Shown& shown : m_shown)
            for (const char* message : kConnectMessages)
                if (shown.text.rfind(message, 0) == 0) // ports that would not open may follow
                    return true;
        return false;
    });
    EXPECT_TRUE(connected) << "the start-up connect did not finish";
    Pump();
    return m_frame;
}

void FrameFixture::DestroyFrame() {
    if (m_frame == nullptr)
        return;
    // wx defers the deletion; the Pump below lets it run. Setting m_frame to null makes a second
    // call, such as the one in TearDown, do nothing.
    m_frame->Destroy();
    m_frame = nullptr;
    Pump();
}

void FrameFixture::Command(int commandId) {
    wxCommandEvent event(wxEVT_MENU, commandId);
    event.SetEventObject(m_frame);
    // Handled synchronously, as if the navigation bar had sent the menu command.
    m_frame->ProcessWindowEvent(event);
    Pump();
}

std::vector<std::string> FrameFixture::Texts() const {
    std::vector<std::string> texts;
    for (const Shown& shown : m_shown)
        texts.push_back(shown.text);
    return texts;
}

std::string FrameFixture::StatusCaption(int buttonId) const {
    CGuiToolButton* button = m_frame->GetStatusButton(buttonId);
    // A missing button gives a readable mismatch instead of a null dereference.
    return button ? ToU8(button->GetCaption()) : std::string("<no button>");
}
