// Times the team archive on a local server (bench/team/run.sh starts one):
// uploading a group of 3,300 records (what every read of a large group
// sends), and the team search for any part of a barcode or code over
// 10,000,000 archived records, which the server makes itself with
// generate_series (the search indexes are built once after the load, as
// an administrator restoring a dump would). Prints the median of several
// runs of each, the load's times and the sizes on disk.
//
//   bench_team STATE   (STATE: what tests/team/team_server.sh start wrote)
#include "bench/team/server_state.h"
#include "team/connect.h"
#include "team/server_schema.h"
#include "team/team_search.h"
#include "team/uploader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The record count per uploaded group; Load repeats it as the literals 3300 and generate_series(0,
// 3299), so all three must change together.
constexpr int kGroupRecords = 3300;
// Used both for the number of new snapshots uploaded and for the number of repeat uploads of the
// last one.
constexpr int kUploads = 15;
constexpr long kArchivedRecords = 10000000;
// An odd number of runs makes Median's middle index the exact median: 7 values give index 3.
constexpr int kSearchRuns = 7;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the values by copy, so sorting leaves the caller's vector in order. Needs at least one
// value, since it indexes size() / 2.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lays 128 random bits out as version-4 style UUID text. The fixed '4' and '8' digits take the
// version and variant places. 32, 16 and 12 bits of `a` fill the first three groups, and the top
// 12 and low 48 bits of `b` fill the last two.
std::string RandomUuid(std::mt19937_64& random) {
    char text[40];
    const std::uint64_t a = random(), b = random();
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx",
                  static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                  static_cast<unsigned>(a & 0xFFF), static_cast<unsigned>(b >> 52),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return text;
}

// 16-byte barcodes and 32-byte codes as the unlocker gives them, Chinese
// state and method texts.
history::Snapshot Group(std::mt19937_64& random, long first) {
    history::Snapshot s;
    s.uuid = RandomUuid(random);
    s.takenAt = s.lastSeenAt = 1700000000 + first;
    s.operatorName = "op1";
    s.computer = "BENCH-PC";
    s.port = "COM3";
    s.version = "V2.1";
    s.group = 1;
    s.label = "\xB2\xD6\xBF\xE2";
    s.groupCreated = "2024-01-01 08:00:00";
    for (long n = first; n < first + kGroupRecords; ++n) {
        char barcode[32];
        char code[40];
        // "U" plus 15 zero-padded digits gives the 16-byte barcode; for example, n = 3300 gives
        // U000000000003300.
        std::snprintf(barcode, sizeof barcode, "U%015ld", n);
        // Four 8-digit hex fields make the 32-byte code.
        std::snprintf(code, sizeof code, "%08lX%08lX%08lX%08lX", n, n * 7, n * 13, n * 31);
        s.records.push_back({std::to_string(n - first + 1), "1", barcode, "-",
                             "\xCE\xB4\xBD\xE2\xCB\xF8", code, "2024-05-06 09:24:00",
                             "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"});
    }
    return s;
}

// Counts every record on the server, including the ones uploaded by this benchmark.
long CountRecords(PGconn* conn) {
    const team::Result r = team::Exec(conn, "SELECT count(*) FROM quillon.records");
    return static_cast<long>(team::Int64At(r.get(), 0, 0));
}

template <typename F> double Timed(F&& f) {
    const auto start = Clock::now();
    f();
    return Milliseconds(Clock::now() - start);
}

// The archive grown to kArchivedRecords by the server itself: snapshots of
// 3,300 records of 1,000 operators, barcodes and codes from md5 (hex, as
// varied as real ones).
void Load(PGconn* admin) {
    const long have = CountRecords(admin);
    // Ceiling division of the records still missing by the group size. For example, with 49,500
    // records present: (10,000,000 − 49,500 + 3,299) / 3,300 = 3,016 snapshots, which adds
    // 9,952,800 records.
    const long snapshots = (kArchivedRecords - have + kGroupRecords - 1) / kGroupRecords;
    // A server already at the target skips the whole load, so a rerun goes straight to the
    // searches.
    if (snapshots <= 0)
        return;
    std::vector<std::string> indexes;
    {
        const team::Result r = team::Exec(
            admin, "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'quillon' "
                   "AND indexname LIKE 'records_%_search'");
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            team::ExecScript(
                admin, ("DROP INDEX quillon." + std::string(team::BytesAt(r.get(), i, 0))).c_str());
            indexes.emplace_back(team::BytesAt(r.get(), i, 1));
        }
    }
    // Makes all snapshot rows in one INSERT from generate_series, spaced 600 s apart. Their
    // computer name 'PC-' plus a number is how the record fill and the sample query tell them from
    // the benchmark's own 'BENCH-PC' uploads.
    const double made = Timed([&] {
        team::Exec(admin,
                   "INSERT INTO quillon.snapshots (uuid, operator, computer, port, version, "
                   "group_no, label, group_created, action, file_path, sent, accepted, "
                   "record_count, taken_at, last_seen) "
                   "SELECT gen_random_uuid(), 'op' || g % 1000, 'PC-' || g % 1000, 'COM3', "
                   "'V2.1', g % 100 + 1, '\\xb2d6bfe2'::bytea, '2024-01-01 08:00:00', 1, '', "
                   "-1, -1, 3300, to_timestamp(1600000000 + g * 600), "
                   "to_timestamp(1600000000 + g * 600) FROM generate_series(1, $1::int) g",
                   team::Params().Int32(static_cast<int>(snapshots)));
    });
    std::printf("load: %ld snapshots in %.0f ms\n", snapshots, made);
    // Fills only generated snapshots that have no records yet. Crossing each with
    // generate_series(0, 3299) gives 3,300 rows, stored with position p and p + 1 as text.
    // row_number by taken_at gives each snapshot its own k, so k * 3300 + p is distinct per
    // record. Hashing that number yields the barcode (first 16 hex digits, upper case), and
    // hashing 'code' plus the number yields the 32-digit code.
    const double filled = Timed([&] {
        team::ExecScript(
            admin,
            "INSERT INTO quillon.records SELECT s.uuid, p, convert_to((p + 1)::text, 'UTF8'), "
            "convert_to(s.group_no::text, 'UTF8'), "
            "convert_to(upper(substr(md5((s.k * 3300 + p)::text), 1, 16)), 'UTF8'), "
            "'-'::bytea, '\\xceb4bde2cbf8'::bytea, "
            "convert_to(upper(md5('code' || (s.k * 3300 + p))), 'UTF8'), "
            "'2024-05-06 09:24:00'::bytea, '\\xc9a8c3e8c2bcc8eb'::bytea "
            "FROM (SELECT uuid, group_no, row_number() OVER (ORDER BY taken_at) AS k "
            "      FROM quillon.snapshots WHERE computer LIKE 'PC-%' AND NOT EXISTS "
            "      (SELECT 1 FROM quillon.records r WHERE r.snapshot = uuid)) s, "
            "generate_series(0, 3299) p");
    });
    std::printf("load: records inserted in %.0f s\n", filled / 1000);
    // Recreates each dropped index from its saved definition, timing each build on its own.
    for (const std::string& index : indexes) {
        const double built = Timed([&] { team::ExecScript(admin, index.c_str()); });
        std::printf("load: %s in %.0f s\n", index.c_str(), built / 1000);
    }
    // Refreshes the planner statistics after the bulk load, so the search timings use plans made
    // for the loaded table.
    const double analysed = Timed(
        [&] { team::ExecScript(admin, "VACUUM ANALYZE quillon.snapshots, quillon.records"); });
    std::printf("load: VACUUM ANALYZE in %.0f s\n", analysed / 1000);
}

// Lists the tables and indexes of the quillon schema, largest first, in MiB of 1 << 20 bytes.
void PrintSizes(PGconn* admin) {
    const team::Result r = team::Exec(
        admin, "SELECT c.relname::text, pg_relation_size(c.oid) FROM pg_class c JOIN "
               "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'quillon' AND "
               "c.relkind IN ('r', 'i') ORDER BY 2 DESC");
    for (int i = 0; i < PQntuples(r.get()); ++i)
        std::printf("size: %-28s %8.0f MiB\n", std::string(team::BytesAt(r.get(), i, 0)).c_str(),
                    static_cast<double>(team::Int64At(r.get(), i, 1)) / (1 << 20));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_team STATE\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress while the load runs
    std::map<std::string, std::string> state = ReadServerState(argv[1]);
    // libpq reads passwords from the file that PGPASSFILE names, so the variable is set before any
    // connection is opened.
    setenv("PGPASSFILE", state["pgpass"].c_str(), 1);
    const auto settings = [&](const char* user) {
        return team::ParseSettings("host=" + state["host"] + " port=" + state["port"] +
                                   " dbname=" + state["database"] + " user=" + user +
                                   " sslrootcert=" + state["ca"]);
    };
    try {
        // The admin connection sets up the schema and grants the operator role; uploads and
        // searches then run on op1's own connection.
        const team::Connection admin = team::Connect(settings("quillon_admin"));
        team::InitServer(admin.get());
        team::ExecScript(admin.get(), "GRANT quillon_operator TO op1");
        const team::Connection op1 = team::Connect(settings("op1"));

        // Uploading, each snapshot new; then the same one again.
        std::mt19937_64 random{42};
        std::vector<double> uploads;
        // Keeps the last new snapshot so the repeat loop re-sends one that is already on the
        // server.
        history::Snapshot last;
        for (int i = 0; i < kUploads; ++i) {
            last = Group(random, static_cast<long>(i) * kGroupRecords);
            uploads.push_back(Timed([&] { team::Upload(op1.get(), last); }));
        }
        std::vector<double> repeats;
        for (int i = 0; i < kUploads; ++i)
            repeats.push_back(Timed([&] { team::Upload(op1.get(), last); }));
        std::printf("upload: %d records, median %.1f ms (min %.1f, max %.1f) over %d uploads\n",
                    kGroupRecords, Median(uploads),
                    *std::min_element(uploads.begin(), uploads.end()),
                    *std::max_element(uploads.begin(), uploads.end()), kUploads);
        std::printf("upload: the same snapshot again (already there), median %.2f ms\n",
                    Median(repeats));

        Load(admin.get());
        std::printf("archive: %ld records\n", CountRecords(admin.get()));

        // Searches: the parts an operator types, of one record in the middle.
        const team::Result sample = team::Exec(
            admin.get(), "SELECT barcode, auth_code FROM quillon.records WHERE snapshot = "
                         "(SELECT uuid FROM quillon.snapshots WHERE computer LIKE 'PC-%' "
                         "ORDER BY taken_at OFFSET 1500 LIMIT 1) AND position = 1234");
        const std::string barcode(team::BytesAt(sample.get(), 0, 0));
        const std::string code(team::BytesAt(sample.get(), 0, 1));
        struct Search {
            const char* what;
            std::string text;
        };
        // Generated barcodes and codes use only hex digits, and uploaded ones use 'U' plus digits
        // or hex, so "QQQQQQQQ" matches no record.
        const Search searches[] = {
            {"a whole barcode (16)", barcode},
            {"6 bytes of a barcode", barcode.substr(5, 6)},
            {"8 bytes of a code", code.substr(12, 8)},
            {"a whole code (32)", code},
            {"4 bytes of a barcode", barcode.substr(3, 4)},
            {"a part found nowhere", "QQQQQQQQ"},
        };
        for (const Search& s : searches) {
            team::TeamFilter filter;
            filter.text = s.text;
            std::vector<double> times;
            std::size_t found = 0;
            for (int i = 0; i < kSearchRuns; ++i)
                times.push_back(Timed([&] { found = team::SearchTeam(op1.get(), filter).size(); }));
            std::printf("search: %-22s \"%s\": median %.1f ms (min %.1f, max %.1f), %zu found\n",
                        s.what, s.text.c_str(), Median(times),
                        *std::min_element(times.begin(), times.end()),
                        *std::max_element(times.begin(), times.end()), found);
        }
        PrintSizes(admin.get());
    } catch (const std::exception& e) {
        // Any std::exception from setup, upload, load or search ends the run with status 1, kept
        // apart from the usage error's 2.
        std::fprintf(stderr, "bench_team: %s\n", e.what());
        return 1;
    }
    return 0;
}
