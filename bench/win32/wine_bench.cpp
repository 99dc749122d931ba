// vaultix-wine-bench.exe: the exchange benchmark through vaultix.dll on
// Windows (run under wine by vaultix-wine-bench, which starts the simulated
// unlocker as COM1 and has it answer the group read with a 256 KiB reply):
//   1. accepted write lines per second, 3,000 records, unpaced;
//   2. reading a group reply of 256 KiB (262,143 bytes with "OK\r\n") unpaced.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using FnConnectExt = int(__stdcall*)(char*, char*, int);
using FnWrite = int(__stdcall*)(const char*);
using FnReadByGroupExt = int(__stdcall*)(int, char*, int);
using FnNone = int(__stdcall*)();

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

template <class Fn> Fn Lookup(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace

int main() {
    HMODULE library = LoadLibraryA("vaultix.dll");
    if (library == nullptr) {
        std::printf("cannot load vaultix.dll\n");
        return 1;
    }
    const auto connectExt = Lookup<FnConnectExt>(library, "_vaultix_connect_ext@12");
    const auto write = Lookup<FnWrite>(library, "vaultix_write");
    const auto readByGroupExt = Lookup<FnReadByGroupExt>(library, "vaultix_read_by_group_ext");
    const auto cleanup = Lookup<FnNone>(library, "vaultix_cleanup");
    if (!connectExt || !write || !readByGroupExt || !cleanup) {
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
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "1,%016d,0,1,0123456789ABCDEF0123456789ABCDEF\n", i);
        text += line;
    }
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
    std::fflush(stdout);
    cleanup();
    FreeLibrary(library);
    return 0;
}
