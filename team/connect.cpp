#include "team/connect.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace team {

namespace {

// Defaults for what the operator did not write.
struct Default {
    const char* keyword;
    const char* value;
};
constexpr Default kDefaults[] = {
    {"application_name", "quillon"}, {"connect_timeout", "10"},     {"keepalives", "1"},
    {"keepalives_idle", "30"},       {"keepalives_interval", "10"}, {"keepalives_count", "3"},
    {"tcp_user_timeout", "60000"},
};

// Whether the socket became ready (or failed) within `ms` the way
// PQconnectPoll asked; libpq must not be polled before that.
bool SocketReady(PGconn* conn, PostgresPollingStatusType want, int ms) {
#ifdef _WIN32
    WSAPOLLFD fd{static_cast<SOCKET>(PQsocket(conn)), 0, 0};
    fd.events = want == PGRES_POLLING_READING ? POLLRDNORM : POLLWRNORM;
    return WSAPoll(&fd, 1, ms) > 0;
#else
    pollfd fd{PQsocket(conn), static_cast<short>(want == PGRES_POLLING_READING ? POLLIN : POLLOUT),
              0};
    return poll(&fd, 1, ms) > 0;
#endif
}

TeamError Unreachable(const std::string& reason) {
    return TeamError(TeamError::Kind::Unreachable, OneLine(reason));
}

} // namespace

Connection Connect(const TeamSettings& settings, const std::atomic<bool>* stop) {
    ConninfoOptions options(PQconninfoParse(settings.effective.c_str(), nullptr));
    if (!options)
        throw Unreachable("the connection string cannot be read");
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    int timeout = 10;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        const std::string keyword = o->keyword;
        const char* value = o->val;
        if (!value)
            for (const Default& d : kDefaults)
                if (keyword == d.keyword)
                    value = d.value;
        if (keyword == "client_encoding")
            value = "UTF8";
        // libpq's 0 (wait for ever) is no choice for an unattended worker.
        if (keyword == "connect_timeout" && value)
            timeout = std::max(2, std::atoi(value));
        if (value) {
            keywords.push_back(o->keyword);
            values.push_back(value);
        }
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    // Made step by step rather than with PQconnectdb so that a stop request
    // (the program closing) never waits for a server that does not answer.
    Connection conn(PQconnectStartParams(keywords.data(), values.data(), 0));
    if (!conn)
        throw Unreachable("out of memory");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(conn.get()) != CONNECTION_BAD) {
        if (polling == PGRES_POLLING_OK) {
            // The server's notices ("already exists, skipping") are no
            // concern of an operator's; errors come back as errors.
            PQsetNoticeProcessor(
                conn.get(), [](void*, const char*) {}, nullptr);
            return conn;
        }
        if (stop && stop->load())
            throw Unreachable("stopped while connecting");
        if (std::chrono::steady_clock::now() >= deadline)
            throw Unreachable("no answer from the server within " + std::to_string(timeout) + " s");
        if (!SocketReady(conn.get(), polling, 100))
            continue;
        polling = PQconnectPoll(conn.get());
        if (polling == PGRES_POLLING_FAILED)
            break;
    }
    throw Unreachable(PQerrorMessage(conn.get()));
}

} // namespace team
