// team-driver.exe: the Windows side of the team archive's wine tests. It uses
// quillon_team as the program does (libpq and OpenSSL linked in statically)
// and carries out the operations named on its command line in order, each on
// a connection of its own, printing one line per operation:
//
//   call OP rc=N [KEY=VALUE...]
//
// rc is -1 when the operation failed; kind (unreachable, refused, failed) and
// error (libpq's or the server's message) then say why. Every argument and
// value is escaped with wire_text, so code page 936 bytes, NUL, CR and LF
// cross wine's command line and console unchanged.
//
//   team-driver.exe CONNINFO OP...
//   connect                  connects: tls=1|0, protocol, user, server
//   upload UUID LABEL OPERATOR COMPUTER N CELL...
//                            a snapshot of group 7 with N records of eight
//                            cells each, uploaded by the upload worker on its
//                            own thread: state (synced, ...) and pending
//   search PART              the UUIDs of the snapshots that hold PART in a
//                            barcode or code, newest first: rc=count uuids=a,b
//   load UUID                the snapshot: rc=records, label, operator,
//                            computer, by (the uploading role) and rRcC for
//                            cell C of record R
#include "team/connect.h"
#include "team/team_search.h"
#include "team/team_settings.h"
#include "team/upload_worker.h"
#include "tests/team/fake_outbox.h"
#include "tests/win32/wire_text.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using wire_text::Escape;

std::string KindText(team::TeamError::Kind kind) {
    switch (kind) {
    case team::TeamError::Kind::Unreachable:
        return "unreachable";
    case team::TeamError::Kind::Refused:
        return "refused";
    case team::TeamError::Kind::Failed:
        return "failed";
    }
    return "unknown";
}

std::string StateText(team::UploadStatus::State state) {
    switch (state) {
    case team::UploadStatus::State::Starting:
        return "starting";
    case team::UploadStatus::State::Synced:
        return "synced";
    case team::UploadStatus::State::Waiting:
        return "waiting";
    case team::UploadStatus::State::Unreachable:
        return "unreachable";
    case team::UploadStatus::State::Failed:
        return "failed";
    }
    return "unknown";
}

void Print(const std::string& op, long rc, const std::string& fields) {
    std::printf("call %s rc=%ld%s\n", op.c_str(), rc, fields.c_str());
    std::fflush(stdout);
}

std::string Field(const std::string& key, const std::string& value) {
    return " " + key + "=" + Escape(value);
}

class Driver {
public:
    Driver(std::string conninfo, std::vector<std::string> args)
        : m_conninfo(std::move(conninfo)), m_args(std::move(args)) {}

    // False for an operation it does not know or one short of arguments.
    bool RunAll() {
        while (m_next < m_args.size()) {
            const std::string op = m_args[m_next++];
            std::function<void()> run;
            if (op == "connect")
                run = [this] { ConnectOp(); };
            else if (op == "upload")
                run = [this] { UploadOp(); };
            else if (op == "search")
                run = [this] { SearchOp(); };
            else if (op == "load")
                run = [this] { LoadOp(); };
            else
                return false;
            try {
                run();
            } catch (const team::TeamError& e) {
                Print(op, -1, Field("kind", KindText(e.kind())) + Field("error", e.what()));
            } catch (const std::exception& e) {
                Print(op, -1, Field("kind", "other") + Field("error", e.what()));
            }
            if (m_short)
                return false;
        }
        return true;
    }

private:
    // The next argument, unescaped; empty and marked short when there is none.
    std::string Arg() {
        std::string bytes;
        if (m_next >= m_args.size() || !wire_text::Unescape(m_args[m_next++], &bytes)) {
            m_short = true;
            throw std::invalid_argument("missing or malformed argument");
        }
        return bytes;
    }

    team::Connection Open() { return team::Connect(team::ParseSettings(m_conninfo)); }

    void ConnectOp() {
        const team::Connection conn = Open();
        const char* protocol = PQsslAttribute(conn.get(), "protocol");
        Print("connect", 0,
              Field("tls", PQsslInUse(conn.get()) ? "1" : "0") +
                  Field("protocol", protocol ? protocol : "") + Field("user", PQuser(conn.get())) +
                  Field("server", std::to_string(PQserverVersion(conn.get()))));
    }

    void UploadOp() {
        history::Snapshot s;
        s.uuid = Arg();
        s.label = Arg();
        s.operatorName = Arg();
        s.computer = Arg();
        const int count = std::atoi(Arg().c_str());
        for (int n = 0; n < count; ++n) {
            records::LockRecord r;
            for (int column = 0; column < records::kColumnCount; ++column)
                records::CellOf(r, column) = Arg();
            s.records.push_back(r);
        }
        s.takenAt = s.lastSeenAt = 1700000000;
        s.group = 7;
        s.port = "COM3";

        team_test::FakeOutbox outbox;
        outbox.Add(s);
        team::UploadWorker worker(team::ParseSettings(m_conninfo), outbox.Factory());
        // Done once the outbox is empty, or the worker gave up on the server.
        team::UploadStatus status;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            status = worker.Status();
            if (status.state == team::UploadStatus::State::Synced ||
                status.state == team::UploadStatus::State::Unreachable ||
                status.state == team::UploadStatus::State::Failed ||
                std::chrono::steady_clock::now() > until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const bool synced = status.state == team::UploadStatus::State::Synced;
        Print("upload", synced ? 0 : -1,
              Field("state", StateText(status.state)) +
                  Field("pending", std::to_string(status.pending)) +
                  (status.reason.empty() ? std::string() : Field("error", status.reason)));
    }

    void SearchOp() {
        team::TeamFilter filter;
        filter.text = Arg();
        const team::Connection conn = Open();
        const std::vector<team::TeamSnapshot> found = team::SearchTeam(conn.get(), filter);
        std::string uuids;
        for (const team::TeamSnapshot& t : found)
            uuids += (uuids.empty() ? "" : ",") + t.snapshot.uuid;
        Print("search", static_cast<long>(found.size()), Field("uuids", uuids));
    }

    void LoadOp() {
        const std::string uuid = Arg();
        const team::Connection conn = Open();
        const std::optional<team::TeamSnapshot> found = team::LoadTeamSnapshot(conn.get(), uuid);
        if (!found) {
            Print("load", -1, Field("kind", "absent"));
            return;
        }
        const history::Snapshot& s = found->snapshot;
        std::string fields = Field("label", s.label) + Field("operator", s.operatorName) +
                             Field("computer", s.computer) + Field("by", found->uploadedBy);
        for (std::size_t r = 0; r < s.records.size(); ++r)
            for (int c = 0; c < records::kColumnCount; ++c)
                fields += Field("r" + std::to_string(r) + "c" + std::to_string(c),
                                records::CellOf(s.records[r], c));
        Print("load", static_cast<long>(s.records.size()), fields);
    }

    const std::string m_conninfo;
    const std::vector<std::string> m_args;
    std::size_t m_next = 0;
    bool m_short = false;
};

} // namespace

int main(int argc, char** argv) {
    std::string conninfo;
    if (argc < 2 || !wire_text::Unescape(argv[1], &conninfo)) {
        std::printf("usage: team-driver.exe CONNINFO OP...\n");
        return 2;
    }
    Driver driver(conninfo, std::vector<std::string>(argv + 2, argv + argc));
    if (!driver.RunAll()) {
        std::printf("bad operation or arguments\n");
        return 3;
    }
    return 0;
}
