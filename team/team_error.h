// The one error of the team archive: what went wrong in words an operator
// can be shown (libpq's or the server's message, trimmed to one line), and
// whether trying again later can help.
#pragma once

#include <stdexcept>
#include <string>

namespace team {

class TeamError : public std::runtime_error {
public:
    enum class Kind {
        Unreachable, // no connection, or it was lost: the server, the network, a login
        Refused,     // the server (or a check before it) refused this snapshot's data
        Failed,      // anything else the server said no to (a privilege, the schema)
    };

    TeamError(Kind kind, const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), m_kind(kind), m_sqlState(std::move(sqlState)) {}

    Kind kind() const { return m_kind; }
    // The server's five-character SQLSTATE; empty when the server said none.
    const std::string& sqlState() const { return m_sqlState; }

private:
    Kind m_kind;
    std::string m_sqlState;
};

} // namespace team
