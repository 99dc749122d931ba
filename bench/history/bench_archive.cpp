// Times the record history's archive on a real file: storing a group of
// 3,300 records (what every read of a large group adds), searching any part
// of a barcode over 1,000,000 archived records, and the file's size per
// 1,000 records. Prints the median of several runs of each.
//
//   bench_archive [directory]   (default: a new directory under /tmp)
#include "history/archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kGroupRecords = 3300;
constexpr int kArchivedRecords = 1000000;

// 16-byte barcodes and 32-byte codes unique across the archive, Chinese texts
// in the state and method cells as the unlocker gives them.
records::LockRecord Record(long n) {
    char barcode[32];
    char code[40];
    std::snprintf(barcode, sizeof barcode, "B%015ld", n);
    std::snprintf(code, sizeof code, "%08lX%08lX%08lX%08lX", n, n * 7, n * 13, n * 31);
    return {std::to_string(n % kGroupRecords + 1),
            "1",
            barcode,
            "-",
            "\xCE\xB4\xBD\xE2\xCB\xF8",
            code,
            "2024-05-06 09:24:00",
            "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"};
}

history::Snapshot Group(long first, int group) {
    history::Snapshot s;
    s.takenAt = 1700000000 + first;
    s.port = "COM3";
    s.version = "V2.1";
    s.group = group;
    s.label = "\xB2\xD6\xBF\xE2";
    s.groupCreated = "2024-01-01 08:00:00";
    for (int i = 0; i < kGroupRecords; ++i)
        s.records.push_back(Record(first + i));
    return s;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path dir = argc > 1 ? fs::path(argv[1])
                                  : fs::temp_directory_path() /
                                        ("quillon-bench-history-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "history.sqlite3").string();
    fs::remove(path);
    history::Archive archive(path);

    // Storing: every group a new one (no snapshot is skipped as identical).
    std::vector<double> store;
    long next = 0;
    int group = 0;
    while (next < kArchivedRecords) {
        history::Snapshot s = Group(next, ++group);
        const auto start = std::chrono::steady_clock::now();
        archive.Add(s);
        store.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        next += kGroupRecords;
    }
    const long archived = next;
    std::printf("store a %d-record group: median %.1f ms, slowest %.1f ms (%zu groups)\n",
                kGroupRecords, Median(store), *std::max_element(store.begin(), store.end()),
                store.size());

    // Searching: a part of a barcode near the end, one near the start, one
    // part of a code, one that is nowhere.
    const std::string parts[] = {"00000000999", "B00000000000012", "0001E240", "ZZZZ"};
    for (const std::string& part : parts) {
        std::vector<double> runs;
        std::vector<double> cpu;
        std::size_t found = 0;
        for (int run = 0; run < 5; ++run) {
            history::ListFilter filter;
            filter.text = part;
            const std::clock_t cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            found = archive.List(filter).size();
            runs.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
            cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        }
        std::printf("search \"%s\" over %ld records: median %.0f ms (processor %.0f ms), %zu "
                    "snapshots\n",
                    part.c_str(), archived, Median(runs), Median(cpu), found);
    }

    archive.Db().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto bytes = fs::file_size(path);
    std::printf("file: %.1f MiB for %ld records, %.1f KiB per 1,000 records\n",
                static_cast<double>(bytes) / (1 << 20), archived,
                static_cast<double>(bytes) / 1024.0 / (static_cast<double>(archived) / 1000.0));
    if (argc <= 1)
        fs::remove_all(dir);
    return 0;
}
