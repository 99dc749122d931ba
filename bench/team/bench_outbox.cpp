// What the team archive costs a read: the record view keeps every group it
// reads (history::Keeper), which also puts the snapshot in the outbox; with a
// team archive configured, a worker uploads it meanwhile. Times each keep of
// a 3,300-record group with no team archive, then while the worker uploads
// to the server of `STATE` (bench/team/run-outbox.sh starts one), and the
// outbox row alone.
//   bench_outbox STATE
#include "bench/team/server_state.h"
#include "history/keeper.h"
#include "team/connect.h"
#include "team/server_schema.h"
#include "team/team_link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

history::Snapshot Group(int n) {
    history::Snapshot s;
    s.action = history::Action::Read;
    s.group = n;
    for (int r = 0; r < 3300; ++r) {
        char barcode[17];
        char code[33];
        std::snprintf(barcode, sizeof barcode, "O%06d%09d", n, r);
        std::snprintf(code, sizeof code, "%08X%08X%08X%08X", n, r, n * 7, r * 13);
        s.records.push_back({std::to_string(r + 1), std::to_string(n), barcode, "-",
                             "\xCE\xB4\xBD\xE2\xCB\xF8", code, "2024-05-06 09:24:00",
                             "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"});
    }
    return s;
}

struct Spread {
    double median, max;
};

// Keeps `count` groups, timing each keep; starts numbering at `first`.
Spread KeepGroups(history::Keeper& keeper, int first, int count) {
    std::vector<double> ms;
    for (int n = first; n < first + count; ++n) {
        history::Snapshot s = Group(n);
        const auto start = Clock::now();
        keeper.Keep(s);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_outbox STATE\n");
        return 2;
    }
    std::map<std::string, std::string> state = ReadServerState(argv[1]);
    setenv("PGPASSFILE", state["pgpass"].c_str(), 1);
    const auto conninfo = [&state](const std::string& user) {
        return "host=" + state["host"] + " port=" + state["port"] + " dbname=" + state["database"] +
               " user=" + user + " sslrootcert=" + state["ca"];
    };
    {
        // What the administrator does once: the schema, then the operator.
        const team::Connection admin =
            team::Connect(team::ParseSettings(conninfo("quillon_admin")));
        team::InitServer(admin.get());
        team::ExecScript(admin.get(), "GRANT quillon_operator TO op1");
    }
    const std::string dir = "/tmp/quillon-bench-outbox-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/history.sqlite3";
    constexpr int kGroups = 40;
    {
        history::Keeper keeper;
        keeper.Open(path);
        const Spread alone = KeepGroups(keeper, 1, kGroups);
        std::printf("keep a 3300-record group, no team archive: median %.1f ms, max %.1f ms\n",
                    alone.median, alone.max);

        team::TeamLink link;
        link.Start("host=" + state["host"] + " port=" + state["port"] +
                       " dbname=" + state["database"] + " user=op1 sslrootcert=" + state["ca"],
                   path);
        keeper.OnStored([&link] { link.Notify(); });
        const Spread uploading = KeepGroups(keeper, 1000, kGroups);
        std::printf("keep a 3300-record group while the worker uploads: median %.1f ms, max "
                    "%.1f ms (the cost of the team archive to a read: %+.1f ms)\n",
                    uploading.median, uploading.max, uploading.median - alone.median);
        while (link.Status().state != team::UploadStatus::State::Synced)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));

        history::Archive* archive = keeper.Get();
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            archive->Db().Execute("BEGIN IMMEDIATE; INSERT INTO outbox VALUES (-1); COMMIT");
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            archive->Db().Execute("DELETE FROM outbox WHERE snapshot_id = -1");
        }
        std::sort(ms.begin(), ms.end());
        std::printf("the outbox row of a snapshot alone (its own transaction): median %.3f ms\n",
                    ms[ms.size() / 2]);
        link.Stop();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
