// Test fixture: simulated unlockers linked as COMn in a private port
// directory, which the link library searches through VAULTIX_PORT_DIR.
#pragma once

#include "tools/unlocker-sim/unlocker_sim.h"
#include "linklib/vaultix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SimulatedPorts : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vaultix-ports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("VAULTIX_PORT_DIR", m_dir.c_str(), 1);
        vaultix_init();
    }

    void TearDown() override {
        vaultix_cleanup();
        for (auto& sim : m_sims)
            sim->Stop();
        m_sims.clear();
        std::filesystem::remove_all(m_dir);
        unsetenv("VAULTIX_PORT_DIR");
    }

    static unlocker_sim::Options DefaultOptions() {
        unlocker_sim::Options options;
        options.groups = unlocker_sim::SampleGroups(2, 3);
        return options;
    }

    // Starts a simulator answering as COM`port`.
    unlocker_sim::Simulator& AddUnlocker(int port, unlocker_sim::Options options) {
        options.linkPath = PortPath(port);
        auto sim = std::make_unique<unlocker_sim::Simulator>(std::move(options));
        std::string error;
        EXPECT_TRUE(sim->Start(&error)) << error;
        m_sims.push_back(std::move(sim));
        return *m_sims.back();
    }
    unlocker_sim::Simulator& AddUnlocker(int port) { return AddUnlocker(port, DefaultOptions()); }

    // Connects without the clock synchronisation, so that the simulator has
    // seen only the battery probe.
    void ConnectQuietly() {
        char port[16] = {};
        char battery[8] = {};
        ASSERT_EQ(vaultix_connect_ext(port, battery, 0), 0);
    }

    // Stops every simulator, so that a table-driven test starts afresh.
    void RemoveUnlockers() {
        for (auto& sim : m_sims)
            sim->Stop();
        m_sims.clear();
    }

    std::string PortPath(int port) const { return m_dir + "/COM" + std::to_string(port); }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::vector<std::unique_ptr<unlocker_sim::Simulator>> m_sims;
};

// Wall-clock seconds spent in a call.
template <class F> double SecondsFor(F&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
