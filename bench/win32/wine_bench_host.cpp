// vaultix-wine-bench: runs the exchange benchmark of vaultix.dll under wine,
// and the same measurements through the Linux libvaultix.so in the same run.
// Starts the simulated unlocker as COM1 of the build's wine prefix (made on
// first use), has it answer the group read with a 256 KiB reply of lock
// lines, and runs vaultix-wine-bench.exe, which prints the figures; then a
// second simulator as $VAULTIX_PORT_DIR/COM1 for the Linux library.
// Usage: vaultix-wine-bench
#include "bench/common/bench_records.h"
#include "linklib/vaultix.h"
#include "tests/win32/wine_runner.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Wall-clock seconds from the steady clock, so only differences between two readings mean
// anything.
double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// std::clock gives the processor time used by this process, the Linux counterpart of the Windows
// side's kernel plus user time.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The measurements of vaultix-wine-bench.exe, through libvaultix.so.
int RunLinuxSide() {
    // mkdtemp replaces the XXXXXX in place, so `dir` points into dirTemplate and names a new
    // unique directory.
    char dirTemplate[] = "/tmp/vaultix-wine-bench-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr)
        return 1;
    unlocker_sim::Options options;
    options.linkPath = std::string(dir) + "/COM1";
    unlocker_sim::Simulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    // The group read gets the same 262,143-byte reply as on the Windows side, so both sets of
    // figures measure the same exchange.
    sim.SetReplyOverride("AT+IREADLOCK2=", LockReply(262143));
    // Set after the simulator has created dir/COM1 and before the library connects, so the library
    // looks for its port in this directory.
    setenv("VAULTIX_PORT_DIR", dir, 1);

    // A failed connect only sets the status; cleanup, stopping the simulator and removing the
    // directory still run below.
    int status = 0;
    char port[16] = {};
    char battery[8] = {};
    if (vaultix_connect_ext(port, battery, 0) != 0) {
        std::printf("linux: no unlocker found\n");
        status = 1;
    } else {
        const std::string text = WriteLines(3000);
        double start = NowSeconds();
        const int accepted = vaultix_write(text.c_str());
        const double writeSeconds = NowSeconds() - start;
        std::printf("linux: write 3000 lines: accepted %d in %.3f s = %.0f lines/s\n", accepted,
                    writeSeconds, accepted / writeSeconds);
        std::vector<char> buffer(262144);
        for (int round = 0; round < 3; ++round) {
            start = NowSeconds();
            const double cpu = CpuSeconds();
            const int length =
                vaultix_read_by_group_ext(1, buffer.data(), static_cast<int>(buffer.size()));
            const double seconds = NowSeconds() - start;
            std::printf("linux: read 256 KiB unpaced: length %d in %.3f s = %.1f MB/s, %.3f s cpu "
                        "of the process\n",
                        length, seconds, length / seconds / 1e6, CpuSeconds() - cpu);
        }
        // Sends the same single write as the Windows side, but reports only the mean, not the time
        // classes.
        double total = 0;
        for (int i = 0; i < 300; ++i) {
            start = NowSeconds();
            vaultix_write_one_lock("2,0000000000000001,0,1,0123456789ABCDEF0123456789ABCDEF");
            total += (NowSeconds() - start) * 1000.0;
        }
        std::printf("linux: 300 single write exchanges: mean %.2f ms\n", total / 300.0);
    }
    vaultix_cleanup();
    sim.Stop();
    std::error_code ec;
    // The error_code overload reports a failed removal there instead of throwing.
    std::filesystem::remove_all(dir, ec);
    return status;
}

} // namespace

int main() {
    const wine_runner::Settings settings = wine_runner::BuildSettings();
    // Each argument is wrapped in single quotes so that std::system's shell passes paths with
    // spaces as single arguments.
    const std::string makePrefix = std::string("'") + QUILLON_MAKE_WINE_PREFIX + "' '" +
                                   settings.prefix + "' '" + settings.wine + "' " + settings.arch;
    if (std::system(makePrefix.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the wine prefix\n");
        return 1;
    }
    // Removes any COM links left from an earlier run before the simulator creates COM1.
    wine_runner::RemoveComLinks(settings);

    unlocker_sim::Options options;
    options.linkPath = wine_runner::ComLinkPath(settings, 1);
    unlocker_sim::Simulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    sim.SetReplyOverride("AT+IREADLOCK2=", LockReply(262143));

    // Runs the .exe inside the prefix and collects its output lines, which are echoed as the
    // Windows figures.
    const wine_runner::ProgramRun run =
        wine_runner::RunProgram(settings, "vaultix-wine-bench.exe", {}, 600);
    for (const std::string& line : run.lines)
        std::printf("%s\n", line.c_str());
    // The simulator is stopped and the links removed before the status check, so a failed run
    // cleans up too.
    sim.Stop();
    wine_runner::RemoveComLinks(settings);
    if (run.exitStatus != 0) {
        std::fprintf(stderr, "benchmark failed (wine messages: %s)\n", settings.logPath.c_str());
        return 1;
    }
    std::fflush(stdout);
    // The exit status is the Linux side's once the Windows side has succeeded.
    return RunLinuxSide();
}
