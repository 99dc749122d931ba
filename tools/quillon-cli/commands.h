// The subcommands of quillon-cli. Each returns the process's exit status
// (exit_codes.h); arguments have been checked by the parser in main.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct GlobalOptions {
    bool json = false;  // one JSON document on stdout instead of text
    bool quiet = false; // no progress on stderr
};

int RunPorts(const GlobalOptions& options, bool existingOnly);
int RunConnect(const GlobalOptions& options);
int RunSyncTime(const GlobalOptions& options);
// Until an unlocker answers the port search, or `timeoutSeconds` passed.
int RunWait(const GlobalOptions& options, std::optional<double> timeoutSeconds);
int RunGroups(const GlobalOptions& options);
// `allowPartial`: export the records read even when some lines of the group
// could not be read (the file then lacks them).
int RunRecords(const GlobalOptions& options, int group,
               const std::optional<std::string>& exportPath, bool allowPartial);
int RunCheck(const GlobalOptions& options, const std::string& file);
// `verify`: read the group back afterwards and compare it with the file.
int RunWrite(const GlobalOptions& options, int group, const std::string& file, bool verify);
int RunDeleteGroup(const GlobalOptions& options, int group, bool confirmed);
int RunDeleteAll(const GlobalOptions& options, bool confirmed);

struct HistoryOptions {
    std::optional<std::string> archive; // default: history.sqlite3 in the user data directory
    std::optional<int> group;
    std::optional<std::string> barcode; // any part of a barcode or an authorization code
    std::optional<std::string> since;   // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", local time
    std::optional<std::int64_t> show;
    std::optional<std::string> exportPath; // with show
    std::optional<int> pruneDays;
    std::optional<std::string> maxSize; // bytes, K, M or G
};
// Lists snapshots; with `show` one snapshot and its records (exported with
// `exportPath`); with a limit sets the retention and prunes.
int RunHistory(const GlobalOptions& options, const HistoryOptions& history);

} // namespace cli
