// Harness of the main frame's GUI tests: real windows under Xvfb, the real
// libvaultix.so from the build's bin directory, simulated unlockers linked
// as COMn of a private port directory (VAULTIX_PORT_DIR), message boxes
// answered and recorded through prompts, the process exit recorded instead
// of taken.
#pragma once

#include "app/main_frame.h"
#include "app/nav_view.h"
#include "ui/prompts/prompts.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

std::string ToU8(const wxString& text);

// Lets GTK and wx run: pending events, timers, idle processing.
void Pump();
// Pumps until `done` holds or `milliseconds` passed; the final answer.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 20000);

struct Shown {
    bool hasParent;
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    prompts::Buttons buttons;
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated unlocker at COM`port` with `battery` and `version`, two
    // groups of `records` records each.
    unlocker_sim::Simulator& AddUnlocker(int port, const std::string& battery = "85",
                                         const std::string& version = "V2.1", int records = 3);
    void StopUnlockers();

    // Makes the frame (loading the library from `libraryDirectory`), shows it
    // and waits for its start-up connect to finish.
    CMainFrame* MakeFrame(const wxString& libraryDirectory = ProgramDirectory());
    void DestroyFrame();

    // Runs a menu command as the navigation bar sends it.
    void Command(int commandId);

    std::vector<std::string> Texts() const; // texts of the boxes shown so far
    std::string StatusCaption(int buttonId) const;

    const std::string& PortDir() const { return m_dir; }

    CMainFrame* m_frame = nullptr;
    std::vector<Shown> m_shown;
    prompts::Answer m_questionAnswer = prompts::Answer::No; // to Yes/No questions
    std::vector<int> m_exitCodes;

private:
    std::string m_dir;
    std::vector<std::unique_ptr<unlocker_sim::Simulator>> m_sims;
};
