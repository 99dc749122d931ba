// What a subcommand tells its caller: Chinese lines for a person on stdout,
// or one JSON document for a script (--json), and the exit status. Error
// messages always go to stderr as well, so a script sees them in its log.
//
// Every text handed in here is UTF-8; data that comes as code page 936 bytes
// goes through Text() first, which never loses a byte.
#pragma once

#include "tools/quillon-cli/exit_codes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace cli {

// Code page 936 bytes as UTF-8; bytes that do not decode become the escape
// code points of text/cp936.h instead of being dropped.
std::string Text(std::string_view cp936);

class Reporter {
public:
    Reporter(std::string command, bool json);

    bool Json() const { return m_json; }
    // A line for a person (ignored with --json).
    void Say(const std::string& utf8) const;
    // A note on stderr in both modes (a refused line, a warning).
    void Note(const std::string& utf8) const;
    // The command's fields in the JSON document.
    nlohmann::json& Data() { return m_data; }

    // Ends the command: with --json prints the document (with "command",
    // "ok", "exit_code" and, on failure, "error"); a non-empty error text
    // goes to stderr as well. Returns `code`.
    int Finish(int code, const std::string& errorUtf8 = std::string());

private:
    std::string m_command;
    bool m_json;
    nlohmann::json m_data = nlohmann::json::object();
};

} // namespace cli
