// vaultix-wine-bench: runs the exchange benchmark of vaultix.dll under wine.
// Starts the simulated unlocker as COM1 of the build's wine prefix (made on
// first use), has it answer the group read with a 256 KiB reply of lock
// lines, and runs vaultix-wine-bench.exe, which prints the figures.
// Usage: vaultix-wine-bench
#include "bench/common/bench_records.h"
#include "tests/win32/wine_runner.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {} // namespace

int main() {
    const wine_runner::Settings settings = wine_runner::BuildSettings();
    const std::string makePrefix =
        std::string("'") + QUILLON_MAKE_WINE_PREFIX + "' '" + settings.prefix + "'";
    if (std::system(makePrefix.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the wine prefix\n");
        return 1;
    }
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

    const wine_runner::ProgramRun run =
        wine_runner::RunProgram(settings, "vaultix-wine-bench.exe", {}, 600);
    for (const std::string& line : run.lines)
        std::printf("%s\n", line.c_str());
    sim.Stop();
    wine_runner::RemoveComLinks(settings);
    if (run.exitStatus != 0) {
        std::fprintf(stderr, "benchmark failed (wine messages: %s)\n", settings.logPath.c_str());
        return 1;
    }
    return 0;
}
