// Exchange benchmark of the link library against the simulated unlocker:
//   1. accepted write lines per second, 3,000 records, unpaced;
//   2. a group reply of about 256 KiB unpaced, and of 128 KiB paced at
//      115200 baud (10 bits a byte on the wire);
//   3. processor time of the calling thread in at_exchange against the reply
//      size (it must grow linearly).
// Usage: vaultix-link-bench [--no-paced]
#include "bench/common/bench_records.h"
#include "linklib/vaultix.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>

namespace {

// Seconds on the steady clock since its epoch; only the difference between two calls means
// anything.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor time used by the calling thread alone, so time spent blocked waiting on the simulated
// line does not count, only the library's own work on that thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct ReadResult {
    int length;
    double wall;
    double cpu;
};

// One read of group 1 into the whole buffer, timed by wall clock and by thread processor time;
// `length` is the library's result as returned.
ReadResult TimedRead(std::vector<char>& buffer) {
    const double wall = WallSeconds();
    const double cpu = ThreadCpuSeconds();
    const int length = vaultix_read_by_group_ext(1, buffer.data(), static_cast<int>(buffer.size()));
    return {length, WallSeconds() - wall, ThreadCpuSeconds() - cpu};
}

} // namespace

int main(int argc, char** argv) {
    // Pacing is on unless the first argument is exactly --no-paced; any other argument is ignored.
    const bool paced = !(argc > 1 && std::strcmp(argv[1], "--no-paced") == 0);
    char dirPattern[] = "/tmp/vaultix-bench-XXXXXX";
    if (mkdtemp(dirPattern) == nullptr)
        return 1;
    const std::string dir = dirPattern;
    // Set before the simulator starts and before any connect, so that the library and the
    // simulator's link COM0 share the new temporary directory.
    setenv("VAULTIX_PORT_DIR", dir.c_str(), 1);

    unlocker_sim::Options options;
    options.linkPath = dir + "/COM0";
    unlocker_sim::Simulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    char port[16] = {};
    char battery[8] = {};
    // Any nonzero result is taken as no unlocker found.
    if (vaultix_connect_ext(port, battery, 0) != 0) {
        std::fprintf(stderr, "no unlocker found\n");
        return 1;
    }

    // 1. Write lines.
    const std::string text = WriteLines(3000);
    double start = WallSeconds();
    const int accepted = vaultix_write(text.c_str());
    const double writeSeconds = WallSeconds() - start;
    // Lines per second is accepted lines over elapsed seconds, e.g. 3,000 accepted in 0.5 s gives
    // 6,000 lines/s.
    std::printf("write 3000 lines: accepted %d in %.3f s = %.0f lines/s\n", accepted, writeSeconds,
                accepted / writeSeconds);

    // 2 and 3. Reads of growing size, unpaced.
    std::vector<char> buffer(262144);
    for (const std::size_t kib : {32u, 64u, 128u, 256u}) {
        // The 256 KiB case asks for 262,143 bytes, one short of the 262,144-byte buffer; LockReply
        // stops adding lines before a reply would exceed the size asked.
        const std::size_t bytes = kib == 256 ? buffer.size() - 1 : kib * 1024;
        // From here the simulator answers the group read command with this built reply instead of
        // its own records.
        sim.SetReplyOverride("AT+IREADLOCK2=", LockReply(bytes));
        const ReadResult r = TimedRead(buffer);
        // ns/byte divides thread processor time by the size asked; growth stays linear when this
        // figure holds steady across the four sizes, e.g. 0.002 s over 32,768 bytes is about 61
        // ns/byte.
        std::printf("read %3zu KiB unpaced: length %d in %.3f s wall, %.4f s cpu of the "
                    "calling thread (%.1f ns/byte)\n",
                    kib, r.length, r.wall, r.cpu, r.cpu * 1e9 / static_cast<double>(bytes));
    }

    if (paced) {
        const std::size_t bytes = 128 * 1024;
        sim.SetReplyOverride("AT+IREADLOCK2=", LockReply(bytes));
        unlocker_sim::Faults faults;
        faults.baud = 115200;
        sim.SetFaults(faults);
        const ReadResult r = TimedRead(buffer);
        // Wire time of 131,072 bytes at 10 bits a byte and 115200 baud is about 11.378 s; the
        // percentage shows how far the read's wall time lies above or below it.
        const double wire = static_cast<double>(bytes) * 10.0 / 115200.0;
        std::printf("read 128 KiB paced at 115200 baud: length %d in %.3f s, wire time %.3f s "
                    "(%+.2f%%), cpu %.4f s\n",
                    r.length, r.wall, wire, (r.wall / wire - 1.0) * 100.0, r.cpu);
    }

    // The library is released while the simulator still runs, then the simulator stops and the
    // temporary directory goes.
    vaultix_cleanup();
    sim.Stop();
    std::filesystem::remove_all(dir);
    return 0;
}
