// vaultix-wine-bench.exe: the exchange benchmark through vaultix.dll on
// Windows (run under wine by vaultix-wine-bench, which starts the simulated
// unlocker as COM1 and has it answer the group read with a 256 KiB reply):
//   1. accepted write lines per second, 3,000 records, unpaced;
//   2. reading a group reply of 256 KiB (262,143 bytes with "OK\r\n") unpaced;
//   3. how long single write exchanges take, in classes: below 1 ms (no idle
//      wait), about 10 ms and about 30 ms (the idle waits of read time-outs
//      that wait after the last byte).
#include "bench/common/bench_records.h"
#include "linklib/export_table.h"
#include "linklib/vaultix.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

double NowSeconds() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// Looks `function` up by its Windows export name.
template <class Fn> Fn Lookup(HMODULE library, std::string_view function) {
    const char* name = vaultix::PlatformName(*vaultix::FindExport(function)).data();
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace

int main() {
    HMODULE library = LoadLibraryA("vaultix.dll");
    if (library == nullptr) {
        std::printf("cannot load vaultix.dll\n");
        return 1;
    }
    const auto connectExt = Lookup<vaultix_connect_ext_fn>(library, "vaultix_connect_ext");
    const auto write = Lookup<vaultix_write_fn>(library, "vaultix_write");
    const auto readByGroupExt =
        Lookup<vaultix_read_by_group_ext_fn>(library, "vaultix_read_by_group_ext");
    const auto writeOne = Lookup<vaultix_write_one_lock_fn>(library, "vaultix_write_one_lock");
    const auto cleanup = Lookup<vaultix_cleanup_fn>(library, "vaultix_cleanup");
    if (!connectExt || !write || !readByGroupExt || !writeOne || !cleanup) {
        std::printf("export missing\n");
        return 1;
    }
    char port[16] = {};
    char battery[8] = {};
    if (connectExt(port, battery, 0) != 0) {
        std::printf("no unlocker found\n");
        return 1;
    }

    // 1. Write lines.
    const std::string text = WriteLines(3000);
    double start = NowSeconds();
    const int accepted = write(text.c_str());
    const double writeSeconds = NowSeconds() - start;
    std::printf("write 3000 lines: accepted %d in %.3f s = %.0f lines/s (%.2f ms a line)\n",
                accepted, writeSeconds, accepted / writeSeconds, writeSeconds * 1000.0 / 3000.0);

    // 2. The 256 KiB reply, three times.
    std::vector<char> buffer(262144);
    for (int round = 0; round < 3; ++round) {
        start = NowSeconds();
        const double cpu = CpuSeconds();
        const int length = readByGroupExt(1, buffer.data(), static_cast<int>(buffer.size()));
        const double seconds = NowSeconds() - start;
        std::printf("read 256 KiB unpaced: length %d in %.3f s = %.1f MB/s, %.3f s cpu of the "
                    "process\n",
                    length, seconds, length / seconds / 1e6, CpuSeconds() - cpu);
    }

    // 3. Single exchanges, one at a time.
    int instant = 0, fast = 0, slow = 0, other = 0;
    double total = 0;
    for (int i = 0; i < 300; ++i) {
        start = NowSeconds();
        writeOne("2,0000000000000001,0,1,0123456789ABCDEF0123456789ABCDEF");
        const double ms = (NowSeconds() - start) * 1000.0;
        total += ms;
        if (ms < 1)
            ++instant;
        else if (ms >= 5 && ms < 15)
            ++fast;
        else if (ms >= 25 && ms < 40)
            ++slow;
        else
            ++other;
    }
    std::printf("300 single write exchanges: mean %.2f ms; %d below 1 ms, %d of about 10 ms, %d "
                "of about 30 ms, %d others\n",
                total / 300.0, instant, fast, slow, other);
    std::fflush(stdout);
    cleanup();
    FreeLibrary(library);
    return 0;
}
