// ports, connect, sync-time: where the unlocker can be, and reaching it.
#include "linklib/posix_port_table.h"
#include "linklib/vaultix.h"
#include "tools/quillon-cli/commands.h"
#include "tools/quillon-cli/reporter.h"
#include "tools/quillon-cli/unlocker.h"
#include "transfer/operator_texts.h"
#include "transfer/transfers.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace cli {

namespace {

constexpr int kPortCount = 64; // the library searches COM0..COM63

// Fills a format holding exactly three %s conversions through snprintf. A result longer than 511
// bytes is cut off.
std::string Format(const char* format, const std::string& a, const std::string& b,
                   const std::string& c) {
    char line[512];
    std::snprintf(line, sizeof line, format, a.c_str(), b.c_str(), c.c_str());
    return line;
}

} // namespace

int RunPorts(const GlobalOptions& options, bool existingOnly) {
    Reporter report("ports", options.json);
    // An empty VAULTIX_PORT_DIR counts as unset: "port_dir" is then null and the default table
    // text is shown.
    const char* dir = std::getenv("VAULTIX_PORT_DIR");
    const bool fromDir = dir != nullptr && *dir != '\0';
    report.Data()["port_dir"] = fromDir ? nlohmann::json(dir) : nlohmann::json(nullptr);
    if (fromDir)
        report.Say(std::string("端口目录（VAULTIX_PORT_DIR）：") + dir);
    else
        report.Say("默认端口表：COM0–COM15 为 /dev/ttyACM*，COM16–COM31 为 /dev/ttyUSB*，"
                   "COM32–COM63 为 /dev/ttyS*");
    nlohmann::json ports = nlohmann::json::array();
    // Each COM number from 0 to 63 is turned into a device path by PosixPortPath, whether or not
    // that device exists.
    for (int n = 0; n < kPortCount; ++n) {
        const std::string device = PosixPortPath(n);
        std::error_code error;
        // The error_code overload reports a path it cannot check as absent instead of throwing, so
        // one inaccessible device does not end the listing.
        const bool exists = std::filesystem::exists(device, error);
        if (existingOnly && !exists)
            continue;
        const std::string name = "COM" + std::to_string(n);
        ports.push_back({{"number", n}, {"name", name}, {"device", device}, {"exists", exists}});
        // %-6s pads the COM name to six columns and %-28s pads the device path to 28, which keeps
        // the columns aligned for paths up to that length.
        report.Say(Format("%-6s %-28s %s", name, device, exists ? "存在" : "不存在"));
    }
    report.Data()["ports"] = std::move(ports);
    return report.Finish(kExitOk);
}

// Connects with the session's default arguments, then asks the library for its version. A failed
// version query still ends with kExitOk, with "version" null and a note on stderr.
int RunConnect(const GlobalOptions& options) {
    Reporter report("connect", options.json);
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect();
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    // Zero-filled, so the buffer holds an empty terminated string if the call leaves it untouched.
    char version[VAULTIX_VERSION_FIELD_SIZE] = {};
    const bool hasVersion = vaultix_get_version(version) == VAULTIX_OK;
    // BatteryPercent may yield no value, which becomes null in the JSON; the text line still shows
    // BatteryText.
    const std::optional<int> percent = transfer::BatteryPercent(connection->battery);

    report.Data()["port"] = connection->port;
    report.Data()["battery"] = Text(connection->battery);
    report.Data()["battery_percent"] = percent ? nlohmann::json(*percent) : nlohmann::json(nullptr);
    report.Data()["version"] = hasVersion ? nlohmann::json(Text(version)) : nlohmann::json(nullptr);
    report.Say("已连接，通信串口：" + connection->port);
    report.Say("电池电量：" + transfer::BatteryText(connection->battery));
    report.Say("软件版本号：" + (hasVersion ? Text(version) : std::string("未知")));
    if (!hasVersion)
        report.Note("解锁器没有回答版本查询");
    return report.Finish(kExitOk);
}

int RunSyncTime(const GlobalOptions& options) {
    Reporter report("sync-time", options.json);
    UnlockerSession session;
    const std::optional<Connection> connection = session.Connect(false);
    if (!connection)
        return report.Finish(kExitDevice, ConnectFailedText());
    report.Data()["port"] = connection->port;
    // The host time is read just before the sync call, so the reported time is the moment before
    // the request, not the moment of the answer.
    const std::time_t now = std::time(nullptr);
    // Only a negative result counts as failure, and "time" is then absent from the JSON.
    if (vaultix_sync_time() < 0)
        return report.Finish(kExitDevice, "同步解锁器时钟失败：解锁器没有应答");
    std::tm local{};
    // localtime_r (POSIX) fills `local` without the shared static buffer that std::localtime uses.
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // The JSON carries seconds since the epoch, while the text line shows local time.
    report.Data()["time"] = static_cast<long long>(now);
    report.Say(std::string("已同步解锁器时钟：") + stamp);
    return report.Finish(kExitOk);
}

} // namespace cli
