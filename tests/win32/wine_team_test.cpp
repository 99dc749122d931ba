// The team archive from the Windows builds under wine: team-driver.exe
// (quillon_team with libpq and OpenSSL cross-built and linked in) against
// the test server on 127.0.0.1, over TLS with verify-full, as operator op1.
// The company's CA and the password file reach the Windows side as Windows
// paths on wine's drive Z: (the machine's root): the CA in the connection
// string, the password file through PGPASSFILE. What the Windows side stored
// is also read back here through the machine's own libpq, and the other way
// round.
#include "team/connect.h"
#include "team/team_search.h"
#include "team/uploader.h"
#include "tests/team/team_server.h"
#include "tests/win32/wine_process.h"
#include "tests/win32/wine_runner.h"
#include "tools/unlocker-sim/unlocker_sim.h"
#include "tests/win32/wire_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using wine_runner::Call;
using wine_runner::ProgramRun;

std::string Esc(const std::string& bytes) {
    return wire_text::Escape(bytes);
}

// Z:\tmp\... for /tmp/...: wine maps the drive Z: to the machine's root.
std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The test server's connection string with the CA as a Windows path, its
// backslashes doubled as a connection string wants them.
std::string WindowsConninfo(const std::string& conninfo) {
    const std::string key = "sslrootcert=";
    const std::size_t at = conninfo.find(key);
    if (at == std::string::npos)
        return conninfo;
    const std::size_t start = at + key.size();
    const std::size_t end = conninfo.find(' ', start);
    std::string path;
    for (const char c :
         WindowsPath(conninfo.substr(start, end == std::string::npos ? end : end - start)))
        path += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return conninfo.substr(0, start) + path +
           (end == std::string::npos ? "" : conninfo.substr(end));
}

// The password file that the test server wrote (ServerEnvironment names it
// in PGPASSFILE for this process).
std::string PasswordFile() {
    const char* path = std::getenv("PGPASSFILE");
    return path ? path : "";
}

// A snapshot whose texts hold bytes that a text conversion anywhere on the
// way would change: a lone lead byte at the end, 0x5C ('\') as the trail
// byte of a double-byte character, bytes no code page 936 character uses,
// a NUL, CR LF, and the Chinese texts of the program.
history::Snapshot OddSnapshot(const std::string& token) {
    history::Snapshot s = team_test::MakeSnapshot(token, 0, 7);
    s.label = std::string("\xB2\xD6\x81\x00\xFE", 5);
    s.operatorName = "\xE6\x93\x8D\xE4\xBD\x9C\xE5\x91\x98"; // 操作员 (UTF-8)
    s.computer = "PC-W";
    s.records = {
        {"1", "7", token + "\x81", "-", "\xCE\xB4\xBD\xE2\xCB\xF8", "\x80\xFF" + token,
         "2024-05-06 09:24:00", "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"},
        {"2", "7", "\x95\x5C" + token, std::string("A\0B", 3), "\xD2\xD1\xBD\xE2\xCB\xF8",
         "\\" + token + "\\", "\r\n", ""},
    };
    return s;
}

class WineTeam : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = wine_runner::BuildSettings();
        if (const std::string why = wine_runner::WhyWineCannotRun(m_settings); !why.empty())
            GTEST_SKIP() << why;
    }

    // team-driver.exe with the connection string and operations; the
    // password file as a Windows path unless `passwordFile` names another.
    ProgramRun Run(const std::string& conninfo, const std::vector<std::string>& ops,
                   const std::string& passwordFile = "") {
        std::vector<std::string> args = {Esc(WindowsConninfo(conninfo))};
        args.insert(args.end(), ops.begin(), ops.end());
        const std::string pgpass =
            passwordFile.empty() ? WindowsPath(PasswordFile()) : passwordFile;
        ProgramRun run = wine_runner::RunProgram(m_settings, "team-driver.exe", args, 120,
                                                 {{"PGPASSFILE", pgpass}});
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        if (run.exitStatus != 0)
            for (const std::string& line : run.lines)
                ADD_FAILURE() << "driver: " << line;
        return run;
    }

    // The one call OP of a run (an empty call when it is not there).
    static Call Only(const ProgramRun& run, const std::string& op) {
        for (const Call& call : run.calls)
            if (call.op == op)
                return call;
        ADD_FAILURE() << "no call " << op;
        return Call{};
    }

    // The operations that upload `s` from the Windows side.
    static std::vector<std::string> UploadOps(const history::Snapshot& s) {
        std::vector<std::string> ops = {"upload",        Esc(s.uuid),
                                        Esc(s.label),    Esc(s.operatorName),
                                        Esc(s.computer), std::to_string(s.records.size())};
        for (const records::LockRecord& r : s.records)
            for (int c = 0; c < records::kColumnCount; ++c)
                ops.push_back(Esc(records::CellOf(r, c)));
        return ops;
    }

    // The records of a load call.
    static std::vector<records::LockRecord> RecordsOf(const Call& call) {
        std::vector<records::LockRecord> out(call.rc > 0 ? static_cast<std::size_t>(call.rc) : 0);
        for (std::size_t r = 0; r < out.size(); ++r)
            for (int c = 0; c < records::kColumnCount; ++c)
                records::CellOf(out[r], c) =
                    call.Field("r" + std::to_string(r) + "c" + std::to_string(c));
        return out;
    }

    wine_runner::Settings m_settings;
};

TEST_F(WineTeam, ConnectsOverTlsWithTheCompanyCaAndThePasswordFile) {
    const ProgramRun run = Run(team_test::Conninfo("op1"), {"connect"});
    const Call call = Only(run, "connect");
    ASSERT_EQ(call.rc, 0) << call.Field("error");
    EXPECT_EQ(call.Field("tls"), "1");
    EXPECT_EQ(call.Field("protocol").rfind("TLSv1.", 0), 0u) << call.Field("protocol");
    EXPECT_EQ(call.Field("user"), "op1");
    EXPECT_GE(std::atoi(call.Field("server").c_str()), 150000);
}

TEST_F(WineTeam, CodePage936BytesRoundTripBetweenWindowsAndTheServer) {
    const std::string token = team_test::Token();
    const history::Snapshot s = OddSnapshot(token);

    // Windows uploads (through the upload worker's thread), searches by a
    // part that ends in the 0x5C trail byte's character, and loads it back.
    const ProgramRun run = Run(team_test::Conninfo("op1"), [&] {
        std::vector<std::string> ops = UploadOps(s);
        for (const std::string& op :
             {std::string("search"), Esc("\x95\x5C" + token), std::string("search"),
              Esc("\x80\xFF" + token), std::string("load"), Esc(s.uuid)})
            ops.push_back(op);
        return ops;
    }());
    ASSERT_EQ(run.calls.size(), 4u);
    EXPECT_EQ(run.calls[0].op, "upload");
    EXPECT_EQ(run.calls[0].rc, 0) << run.calls[0].Field("state") << ": "
                                  << run.calls[0].Field("error");
    EXPECT_EQ(run.calls[1].rc, 1);
    EXPECT_EQ(run.calls[1].Field("uuids"), s.uuid);
    EXPECT_EQ(run.calls[2].Field("uuids"), s.uuid);
    const Call load = run.calls[3];
    ASSERT_EQ(load.rc, 2) << load.Field("error");
    EXPECT_EQ(RecordsOf(load), s.records);
    EXPECT_EQ(load.Field("label"), s.label);
    EXPECT_EQ(load.Field("operator"), s.operatorName);
    EXPECT_EQ(load.Field("computer"), "PC-W");
    EXPECT_EQ(load.Field("by"), "op1");

    // What the server holds, read here with the machine's own libpq.
    const team::Connection op2 = team_test::ConnectAs("op2");
    const std::optional<team::TeamSnapshot> stored = team::LoadTeamSnapshot(op2.get(), s.uuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->snapshot.records, s.records);
    EXPECT_EQ(stored->snapshot.label, s.label);
    EXPECT_EQ(stored->snapshot.operatorName, s.operatorName);
    EXPECT_EQ(stored->uploadedBy, "op1");
    EXPECT_EQ(team_test::SnapshotsOnServer(s.uuid), 1);

    // And the other way: stored from here, found and read on Windows.
    history::Snapshot other = OddSnapshot(team_test::Token());
    other.uuid = team_test::NewUuid();
    ASSERT_EQ(team::Upload(op2.get(), other), team::UploadResult::Stored);
    const ProgramRun back = Run(team_test::Conninfo("op1"),
                                {"search", Esc(other.records[0].barcode), "load", Esc(other.uuid)});
    ASSERT_EQ(back.calls.size(), 2u);
    EXPECT_EQ(back.calls[0].Field("uuids"), other.uuid);
    ASSERT_EQ(back.calls[1].rc, 2) << back.calls[1].Field("error");
    EXPECT_EQ(RecordsOf(back.calls[1]), other.records);
    EXPECT_EQ(back.calls[1].Field("label"), other.label);
    EXPECT_EQ(back.calls[1].Field("by"), "op2");
}

TEST_F(WineTeam, AServerCertificateForAnotherNameIsRefused) {
    const std::string wrong = team_test::Conninfo("op1", team_test::Which::WrongName);
    const Call refused = Only(Run(wrong, {"connect"}), "connect");
    EXPECT_EQ(refused.rc, -1);
    EXPECT_EQ(refused.Field("kind"), "unreachable");
    EXPECT_NE(refused.Field("error").find("does not match host name \"127.0.0.1\""),
              std::string::npos)
        << refused.Field("error");
    EXPECT_NE(refused.Field("error").find("records.invalid"), std::string::npos)
        << refused.Field("error");
    // The same server with the CA alone checked: the name was the reason.
    const Call caOnly = Only(Run(wrong + " sslmode=verify-ca", {"connect"}), "connect");
    EXPECT_EQ(caOnly.rc, 0) << caOnly.Field("error");
}

TEST_F(WineTeam, WithoutTheCompanyCaNoServerIsTrusted) {
    // No sslrootcert: libpq looks for %APPDATA%\postgresql\root.crt, which
    // this user does not have; verify-full (the default) then refuses.
    std::string conninfo = team_test::Conninfo("op1");
    conninfo.erase(conninfo.find(" sslrootcert="));
    const Call call = Only(Run(conninfo, {"connect"}), "connect");
    EXPECT_EQ(call.rc, -1);
    EXPECT_NE(call.Field("error").find("root certificate file"), std::string::npos)
        << call.Field("error");
}

TEST_F(WineTeam, ThePasswordComesFromThePasswordFile) {
    const Call call =
        Only(Run(team_test::Conninfo("op1"), {"connect"}, WindowsPath("/nonexistent/pgpass")),
             "connect");
    EXPECT_EQ(call.rc, -1);
    EXPECT_NE(call.Field("error").find("no password supplied"), std::string::npos)
        << call.Field("error");
}

#ifdef QUILLON_WITH_PROGRAM
// Quillon.exe itself: the team connection in its settings (the registry),
// the password file in its environment. Unattended (screenshot mode), it
// connects to the unlocker on COM3, reads the first group and, before it
// ends, uploads the snapshot it kept; another operator finds it by a part
// of a barcode, with who and where.
TEST_F(WineTeam, QuillonExeUploadsWhatItReads) {
    const std::string token = team_test::Token();
    unlocker_sim::Options options;
    options.groups = unlocker_sim::SampleGroups(1, 3);
    options.groups[0].records[1].barcode = "W" + token + "0000007"; // 16 bytes, this run's
    options.linkPath = wine_runner::ComLinkPath(m_settings, 3);
    unlocker_sim::Simulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;

    // The console programs before ran in a wine session without a display;
    // the program gets a session of its own, on the test's display.
    wine_runner::StopWineServer(m_settings);
    wine_runner::WineProcess configure(
        m_settings, {"reg",
                     {"add", "HKCU\\Software\\Norvane-Harlo\\Quillon\\Team", "/v", "ConnInfo", "/t",
                      "REG_SZ", "/d", WindowsConninfo(team_test::Conninfo("op1")), "/f"},
                     m_settings.binDir,
                     {}});
    ASSERT_TRUE(configure.Start());
    ASSERT_TRUE(configure.Wait(60));
    ASSERT_EQ(configure.ExitStatus(), 0) << configure.Output();

    wine_runner::WineProcess quillon(m_settings, {m_settings.binDir + "/Quillon.exe",
                                                  {},
                                                  m_settings.binDir,
                                                  {{"QUILLON_SCREENSHOT", "C:\\quillon-team.bmp"},
                                                   {"PGPASSFILE", WindowsPath(PasswordFile())}}});
    ASSERT_TRUE(quillon.Start());
    ASSERT_TRUE(quillon.Wait(180)) << quillon.Output();
    EXPECT_EQ(quillon.ExitStatus(), 0) << quillon.Output();
    sim.Stop();

    const team::Connection op2 = team_test::ConnectAs("op2");
    team::TeamFilter filter;
    filter.text = token;
    const std::vector<team::TeamSnapshot> found = team::SearchTeam(op2.get(), filter);
    ASSERT_EQ(found.size(), 1u) << quillon.Output();
    EXPECT_EQ(found[0].uploadedBy, "op1");
    EXPECT_EQ(found[0].snapshot.action, history::Action::Read);
    EXPECT_EQ(found[0].snapshot.port, "COM3");
    EXPECT_FALSE(found[0].snapshot.operatorName.empty());
    EXPECT_FALSE(found[0].snapshot.computer.empty());
}
#endif

} // namespace
