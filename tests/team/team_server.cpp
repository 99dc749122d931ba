/*
 * Test support for the team tests: a gtest global environment either reuses a server named by
 * QUILLON_TEAM_SERVER or starts one with a bash script, reads its key=value state file, points
 * PGPASSFILE at the recorded pgpass, sets up the schema as quillon_admin and grants
 * quillon_operator to op1 and op2. The helpers then build connection strings from that state,
 * connect as a given user, make snapshots with random tokens, count rows over an administrator
 * connection and poll a condition. All of them rely on SetUp having filled g_state before any test
 * runs.
 */
#include "tests/team/team_server.h"

#include "team/connect.h"
#include "team/server_schema.h"
#include "history/uuid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace team_test {

namespace {

// Filled by ReadState during SetUp and afterwards only read, through State.
std::map<std::string, std::string> g_state;
std::string g_stateFile;

// The script path is fixed at build time; the command and the quoted state file path follow it,
// and any nonzero exit throws.
void RunScript(const std::string& command) {
    const std::string line =
        "bash '" QUILLON_TEAM_SERVER_SCRIPT "' " + command + " '" + g_stateFile + "'";
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("failed: " + line);
}

std::string State(const std::string& key) {
    const auto it = g_state.find(key);
    if (it == g_state.end())
        throw std::runtime_error("no " + key + " in " + g_stateFile);
    return it->second;
}

// Each line splits at its first '=', so values may contain '='; lines without one are skipped and
// a repeated key keeps its last value.
void ReadState() {
    std::ifstream in(g_stateFile);
    std::string line;
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            g_state[line.substr(0, eq)] = line.substr(eq + 1);
}

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* given = std::getenv("QUILLON_TEAM_SERVER");
        // A non-empty QUILLON_TEAM_SERVER names the state file of a server already running, which
        // is then left running; otherwise a per-process file is used and this environment starts
        // the server and later stops it.
        if (given && *given) {
            g_stateFile = given;
        } else {
            g_stateFile = "/tmp/quillon-team-state-" + std::to_string(getpid());
            m_own = true;
            RunScript("start");
        }
        ReadState();
        // Set before any connection, so libpq takes passwords from the file the script wrote.
        setenv("PGPASSFILE", State("pgpass").c_str(), 1);
        // What the administrator does once: the schema, then the operators.
        const team::Connection admin = ConnectAs("quillon_admin");
        team::InitServer(admin.get());
        team::ExecScript(admin.get(), "GRANT quillon_operator TO op1, op2");
    }
    void TearDown() override {
        if (m_own)
            RunScript("stop");
    }

private:
    bool m_own = false;
};

// Registered during static initialisation; gtest takes ownership of the environment.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

std::mt19937_64& Random() {
    static std::mt19937_64 random{std::random_device{}()};
    return random;
}

long CountOf(const char* sql, const std::string& uuid) {
    const team::Connection admin = ConnectAs("quillon_admin");
    const team::Result result =
        team::Exec(admin.get(), sql, team::Params().Uuid(*history::UuidBytes(uuid)));
    return static_cast<long>(team::Int64At(result.get(), 0, 0));
}

} // namespace

// Main uses the port entry, any other Which the wrong_port entry; host, database and CA are the
// same for both.
std::string Conninfo(const std::string& user, Which which) {
    return "host=" + State("host") +
           " port=" + State(which == Which::Main ? "port" : "wrong_port") +
           " dbname=" + State("database") + " user=" + user + " sslrootcert=" + State("ca");
}

team::Connection ConnectAs(const std::string& user, const std::string& database) {
    std::string conninfo = Conninfo(user);
    // Expects the state file's database to be quillon: the 14 characters of dbname=quillon are
    // replaced by the requested database.
    conninfo.replace(conninfo.find("dbname=quillon"), 14, "dbname=" + database);
    return team::Connect(team::ParseSettings(conninfo));
}

void StopMainServer() {
    RunScript("stop-main");
}
void StartMainServer() {
    RunScript("start-main");
}

std::string NewUuid() {
    return history::NewUuid();
}

// Eight letters drawn from the 24 in kLetters, so tokens are upper case only; the modulo picks the
// index.
std::string Token() {
    static constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string token;
    for (int i = 0; i < 8; ++i)
        token += kLetters[Random()() % 24];
    return token;
}

// Taken and last seen both start at takenAt; each record gets its number from 1, the group, and
// values built from prefix and n, so different prefixes give different records.
history::Snapshot MakeSnapshot(const std::string& prefix, int count, int group,
                               std::int64_t takenAt) {
    history::Snapshot s;
    s.uuid = NewUuid();
    s.takenAt = takenAt;
    s.lastSeenAt = takenAt;
    s.operatorName = "operator";
    s.computer = "PC-1";
    s.action = history::Action::Read;
    s.port = "COM3";
    s.version = "V2.1";
    s.group = group;
    s.label = "\xB2\xD6\xBF\xE2"; // 仓库
    s.groupCreated = "2024-01-01 08:00:00";
    for (int n = 0; n < count; ++n)
        s.records.push_back({std::to_string(n + 1), std::to_string(group),
                             prefix + std::to_string(n), "-", "\xCE\xB4\xBD\xE2\xCB\xF8",
                             "CODE" + std::to_string(n) + prefix, "2024-05-06 09:24:00",
                             "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"});
    return s;
}

long SnapshotsOnServer(const std::string& uuid) {
    return CountOf("SELECT count(*) FROM quillon.snapshots WHERE uuid = $1", uuid);
}

long RecordsOnServer(const std::string& uuid) {
    return CountOf("SELECT count(*) FROM quillon.records WHERE snapshot = $1", uuid);
}

// Polls every 20 ms; done is checked before the deadline, so a condition that holds at the limit
// still returns true.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace team_test
