// Host side of the Windows DLL tests: runs the cross-built programs under
// wine in the build's own wine prefix, with simulated unlockers reached
// through the prefix's dosdevices/comN links.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wine_runner {

// Mono and Gecko are never needed (no install prompts); mountmgr is kept from
// making its own comN links to the machine's serial devices, so that the
// tests decide alone which ports exist.
inline constexpr char kDllOverrides[] = "mscoree,mshtml=;mountmgr.sys=d";

struct Settings {
    std::string wine;    // the wine loader (32-bit or 64-bit)
    std::string arch;    // win32 or win64: the twin and its prefix's WINEARCH
    std::string prefix;  // WINEPREFIX made by make-wine-prefix.sh
    std::string binDir;  // vaultix.dll and the Windows programs
    std::string logPath; // wine's own messages (stderr) are appended here
};

#ifdef QUILLON_WINE_PREFIX
// Paths of the twin this program tests (compiled in by
// tests/win32/CMakeLists.txt).
inline Settings BuildSettings() {
    return {QUILLON_WINE, QUILLON_WINE_ARCH, QUILLON_WINE_PREFIX, QUILLON_WIN32_BIN_DIR,
            QUILLON_WINE_LOG};
}
#endif

// Empty when the wine loader runs on this machine; otherwise why not, on one
// line, for the test's skip message ("Exec format error" from a kernel
// without 32-bit support). Asked once per loader.
std::string WhyWineCannotRun(const Settings& settings);

// $WINEPREFIX/dosdevices/comN: where a simulator links its pty so that the
// Windows side opens it as \\.\COMn.
std::string ComLinkPath(const Settings& settings, int port);
// Removes every comN link of the prefix, so that only the ports a test sets
// up exist.
void RemoveComLinks(const Settings& settings);

// One line "call OP rc=N ..." of the driver, texts unescaped.
struct Call {
    std::string op;
    bool found = false; // false: the export was not found
    int rc = 0;
    double ms = 0;
    double cpuMs = 0;
    std::map<std::string, std::string> fields;

    std::string Field(const std::string& key) const {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string("(absent)") : it->second;
    }
};

struct ProgramRun {
    int exitStatus = -1; // -1: killed or not started
    bool timedOut = false;
    std::vector<std::string> lines; // everything the program printed, CR removed
    std::vector<Call> calls;
};

// Variables added to the program's environment (wine hands them on).
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `exe` (a file in binDir) under wine with `args`; gives up and kills it
// after `timeoutSeconds`.
ProgramRun RunProgram(const Settings& settings, const std::string& exe,
                      const std::vector<std::string>& args, int timeoutSeconds,
                      const Environment& environment = {});

// Parses the driver's call lines; false for a line it cannot read.
bool ParseCall(const std::string& line, Call* call);

} // namespace wine_runner
