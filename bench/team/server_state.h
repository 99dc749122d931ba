// The test server's state file (tests/team/team_server.sh): one name=value a
// line (host, port, database, ca, pgpass, ...), for the team benchmarks.
#pragma once

#include <fstream>
#include <map>
#include <string>

inline std::map<std::string, std::string> ReadServerState(const std::string& path) {
    std::map<std::string, std::string> state;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            state[line.substr(0, eq)] = line.substr(eq + 1);
    return state;
}
