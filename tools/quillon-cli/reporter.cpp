/*
 * Prints a subcommand's outcome. Say lines go to stdout only in text mode, and Note lines always
 * go to stderr. Finish writes the JSON document built from m_data once at the end and returns the
 * exit code.
 */
#include "tools/quillon-cli/reporter.h"

#include "text/cp936.h"

#include <cstdio>

namespace cli {

std::string Text(std::string_view cp936) {
    return text::Cp936ToUtf8Lossless(cp936);
}

Reporter::Reporter(std::string command, bool json) : m_command(std::move(command)), m_json(json) {}

void Reporter::Say(const std::string& utf8) const {
    // Keeps stdout free of text lines so that in --json mode it holds only the document.
    if (m_json)
        return;
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

void Reporter::Note(const std::string& utf8) const {
    std::fprintf(stderr, "quillon-cli: %s\n", utf8.c_str());
}

int Reporter::Finish(int code, const std::string& errorUtf8) {
    if (!errorUtf8.empty())
        Note(errorUtf8);
    if (m_json) {
        // update() lets keys placed in Data() overwrite "command", "ok", "exit_code" and "error".
        nlohmann::json document = {
            {"command", m_command}, {"ok", code == kExitOk}, {"exit_code", code}};
        if (!errorUtf8.empty())
            document["error"] = errorUtf8;
        document.update(m_data);
        const std::string out =
            document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    std::fflush(stdout);
    return code;
}

} // namespace cli
