// The twenty exported functions of the link library, the search over port
// numbers behind the connect functions and the splitting of a record text
// into single-record writes. All state is the one serial port below.
#include "linklib/vaultix.h"

#include "linklib/at_exchange.h"
#include "linklib/export_table.h"
#include "linklib/serial_port.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

namespace {

// The declarations, the pointer types callers use and the export table
// (which linklib/vaultix.def follows) describe the same twenty functions.
template <class... Args> constexpr int ArgumentBytes(int(VAULTIX_API*)(Args...)) {
    return static_cast<int>(4 * sizeof...(Args)); // every argument is 32-bit on Win32
}
#define VAULTIX_CHECK_EXPORT(fn, nameMacro)                                                        \
    static_assert(std::is_same_v<decltype(&fn), fn##_fn>);                                         \
    static_assert(vaultix::FindExport(#fn) != vaultix::kExports + vaultix::kExportCount);          \
    static_assert(vaultix::FindExport(#fn)->argumentBytes == ArgumentBytes(&fn));                  \
    static_assert(vaultix::PlatformName(*vaultix::FindExport(#fn)) == nameMacro)
VAULTIX_CHECK_EXPORT(vaultix_init, VAULTIX_NAME_INIT);
VAULTIX_CHECK_EXPORT(vaultix_cleanup, VAULTIX_NAME_CLEANUP);
VAULTIX_CHECK_EXPORT(vaultix_connect, VAULTIX_NAME_CONNECT);
VAULTIX_CHECK_EXPORT(vaultix_connect_ext, VAULTIX_NAME_CONNECT_EXT);
VAULTIX_CHECK_EXPORT(vaultix_disconnect, VAULTIX_NAME_DISCONNECT);
VAULTIX_CHECK_EXPORT(vaultix_get_version, VAULTIX_NAME_GET_VERSION);
VAULTIX_CHECK_EXPORT(vaultix_read, VAULTIX_NAME_READ);
VAULTIX_CHECK_EXPORT(vaultix_read_ext, VAULTIX_NAME_READ_EXT);
VAULTIX_CHECK_EXPORT(vaultix_read_by_group, VAULTIX_NAME_READ_BY_GROUP);
VAULTIX_CHECK_EXPORT(vaultix_read_by_group_ext, VAULTIX_NAME_READ_BY_GROUP_EXT);
VAULTIX_CHECK_EXPORT(vaultix_read_group, VAULTIX_NAME_READ_GROUP);
VAULTIX_CHECK_EXPORT(vaultix_flush, VAULTIX_NAME_FLUSH);
VAULTIX_CHECK_EXPORT(vaultix_flush_by_group, VAULTIX_NAME_FLUSH_BY_GROUP);
VAULTIX_CHECK_EXPORT(vaultix_delete_group, VAULTIX_NAME_DELETE_GROUP);
VAULTIX_CHECK_EXPORT(vaultix_write_one_lock, VAULTIX_NAME_WRITE_ONE_LOCK);
VAULTIX_CHECK_EXPORT(vaultix_write, VAULTIX_NAME_WRITE);
VAULTIX_CHECK_EXPORT(vaultix_sync_time, VAULTIX_NAME_SYNC_TIME);
VAULTIX_CHECK_EXPORT(vaultix_read_config, VAULTIX_NAME_READ_CONFIG);
VAULTIX_CHECK_EXPORT(vaultix_save_config, VAULTIX_NAME_SAVE_CONFIG);
VAULTIX_CHECK_EXPORT(vaultix_update, VAULTIX_NAME_UPDATE);
#undef VAULTIX_CHECK_EXPORT

// The library's one port: closed after loading, closed again at unloading.
SerialPort g_port;

// Line settings and port range of the unlocker.
constexpr int kBaud = 115200;
constexpr char kParity = 'N';
constexpr int kDataBits = 8;
constexpr int kStopBits = 1;
constexpr unsigned kEventMask = 9;
constexpr int kLastPort = 63;

// The library's own reply and command buffers.
constexpr int kBatteryReplySize = 128;
constexpr int kVersionReplySize = 32;
constexpr int kFixedReplySize = 64;
constexpr int kGroupCommandSize = 64;
constexpr int kLongCommandSize = 1024;

constexpr char kBatteryPrefix[] = "+IBATTERY: ";
constexpr char kVersionPrefix[] = "+IVERSION: ";
constexpr int kPrefixLength = 11;
constexpr int kBatteryChars = 4;
constexpr int kVersionFieldSize = 16;

constexpr char kWriteCommandHead[] = "AT+IWRITELOCK=";
// The longest write line that fits the command buffer with its head, CR LF
// and NUL: 1024 - 14 - 2 - 1. Longer lines are refused, never truncated.
constexpr int kMaxWriteLine = kLongCommandSize - (sizeof(kWriteCommandHead) - 1) - 2 - 1;

// Ends a short field at its first CR or, when it has none, its first LF.
void CutAtLineEnd(char* field) {
    char* end = std::strchr(field, '\r');
    if (end == nullptr)
        end = std::strchr(field, '\n');
    if (end != nullptr)
        *end = '\0';
}

int ExchangeFixed(const char* command, const ExchangeTiming& timing) {
    char reply[kFixedReplySize];
    return at_exchange(g_port, command, reply, sizeof reply, timing);
}

int ExchangeGroupCommand(const char* format, int group, const ExchangeTiming& timing) {
    char command[kGroupCommandSize];
    std::snprintf(command, sizeof command, format, group);
    return ExchangeFixed(command, timing);
}

// Reads into the caller's buffer; a missing buffer is refused before anything
// is sent.
int ReadInto(const char* command, char* buffer, int size, const ExchangeTiming& timing) {
    if (!g_port.IsOpen())
        return VAULTIX_NO_PORT;
    if (buffer == nullptr || size <= 0)
        return VAULTIX_NO_REPLY;
    return at_exchange(g_port, command, buffer, size, timing);
}

int ReadGroupInto(const char* format, int group, char* buffer, int size,
                  const ExchangeTiming& timing) {
    char command[kGroupCommandSize];
    std::snprintf(command, sizeof command, format, group);
    return ReadInto(command, buffer, size, timing);
}

// Probes one open port with the battery query; on success fills the battery
// field from the reply.
bool ProbeBattery(char* battery) {
    char reply[kBatteryReplySize];
    const int length = at_exchange(g_port, "AT+IBATTERY\r\n", reply, sizeof reply, kShortExchange);
    if (length <= 0 || std::strncmp(reply, kBatteryPrefix, kPrefixLength) != 0)
        return false;
    if (battery != nullptr) {
        std::strncpy(battery, reply + kPrefixLength, kBatteryChars);
        battery[kBatteryChars] = '\0';
        CutAtLineEnd(battery);
    }
    return true;
}

// The answer of the configuration and upgrade functions, which send nothing:
// -3 while a port is open, -2 without one. A port whose device hung up or
// was unplugged is closed first, so these calls also tell a caller, without
// a word to the device, whether the connection still stands.
int NotWhileConnected() {
    if (g_port.CheckDeviceGone())
        g_port.Close();
    return g_port.IsOpen() ? VAULTIX_CONNECTED : VAULTIX_NO_PORT;
}

} // namespace

extern "C" {

int VAULTIX_API vaultix_init(void) {
    return VAULTIX_OK;
}

int VAULTIX_API vaultix_cleanup(void) {
    g_port.Close();
    return VAULTIX_OK;
}

int VAULTIX_API vaultix_connect_ext(char* portName, char* battery, int syncTime) {
    if (portName != nullptr)
        portName[0] = '\0';
    if (battery != nullptr)
        battery[0] = '\0';
    for (int port = 0; port <= kLastPort; ++port) {
        // Open closes whatever port is open, including a previous connect's.
        if (!g_port.Open(port, kBaud, kParity, kDataBits, kStopBits, kEventMask))
            continue;
        if (!ProbeBattery(battery)) {
            g_port.Close();
            continue;
        }
        if (syncTime != 0)
            vaultix_sync_time();
        if (portName != nullptr)
            std::snprintf(portName, VAULTIX_PORT_FIELD_SIZE, "COM%d", port);
        return VAULTIX_OK;
    }
    if (battery != nullptr)
        battery[0] = '\0';
    return VAULTIX_NO_PORT;
}

int VAULTIX_API vaultix_connect(char* portName, char* battery) {
    return vaultix_connect_ext(portName, battery, 1);
}

int VAULTIX_API vaultix_disconnect(void) {
    g_port.Close();
    return VAULTIX_OK;
}

int VAULTIX_API vaultix_get_version(char* version) {
    if (!g_port.IsOpen())
        return VAULTIX_NO_PORT;
    char reply[kVersionReplySize];
    const int length = at_exchange(g_port, "AT+IVERSION\r\n", reply, sizeof reply, kShortExchange);
    if (length < 0)
        return length; // -2: the port went away
    if (length == 0 || std::strncmp(reply, kVersionPrefix, kPrefixLength) != 0)
        return VAULTIX_NO_REPLY;
    if (version != nullptr) {
        std::strncpy(version, reply + kPrefixLength, kVersionFieldSize);
        version[kVersionFieldSize - 1] = '\0';
        CutAtLineEnd(version);
    }
    return VAULTIX_OK;
}

int VAULTIX_API vaultix_read(char* buffer, int size) {
    return ReadInto("AT+IREADLOCK=ALL\r\n", buffer, size, kLongRead);
}

int VAULTIX_API vaultix_read_ext(char* buffer, int size) {
    return ReadInto("AT+IREADLOCK2=ALL\r\n", buffer, size, kLongRead);
}

int VAULTIX_API vaultix_read_by_group(int group, char* buffer, int size) {
    return ReadGroupInto("AT+IREADLOCK=%d\r\n", group, buffer, size, kShortExchange);
}

int VAULTIX_API vaultix_read_by_group_ext(int group, char* buffer, int size) {
    return ReadGroupInto("AT+IREADLOCK2=%d\r\n", group, buffer, size, kLongRead);
}

int VAULTIX_API vaultix_read_group(char* buffer, int size) {
    return ReadInto("AT+IREADGROUP\r\n", buffer, size, kLongRead);
}

int VAULTIX_API vaultix_flush(void) {
    return ExchangeFixed("AT+IFLUSHLOCK\r\n", kShortExchange);
}

int VAULTIX_API vaultix_flush_by_group(int group) {
    return ExchangeGroupCommand("AT+IFLUSHGROUP=%d\r\n", group, kShortExchange);
}

int VAULTIX_API vaultix_delete_group(int group) {
    return ExchangeGroupCommand("AT+IDELETEGROUP=%d\r\n", group, kShortExchange);
}

int VAULTIX_API vaultix_write_one_lock(const char* line) {
    if (!g_port.IsOpen())
        return VAULTIX_NO_PORT;
    if (line == nullptr || std::strlen(line) > static_cast<std::size_t>(kMaxWriteLine))
        return VAULTIX_NO_REPLY;
    char command[kLongCommandSize];
    std::snprintf(command, sizeof command, "%s%s\r\n", kWriteCommandHead, line);
    return ExchangeFixed(command, kShortExchange);
}

int VAULTIX_API vaultix_write(const char* text) {
    if (!g_port.IsOpen())
        return VAULTIX_NO_PORT;
    if (text == nullptr)
        return 0;
    int accepted = 0;
    const char* cursor = text;
    // A line ends at the next CR; only when no CR is left at all does it end
    // at the next LF. The next CR is looked up once, not once per line.
    const char* nextCr = std::strchr(cursor, '\r');
    for (;;) {
        if (*cursor == '\r' || *cursor == '\n') {
            ++cursor;
            continue;
        }
        if (nextCr != nullptr && nextCr < cursor)
            nextCr = std::strchr(cursor, '\r');
        const char* end = nextCr;
        if (end == nullptr)
            end = std::strchr(cursor, '\n');
        if (end == nullptr)
            end = cursor + std::strlen(cursor);
        const std::size_t length = static_cast<std::size_t>(end - cursor);
        if (length > static_cast<std::size_t>(kMaxWriteLine))
            return VAULTIX_NO_REPLY;
        if (length > 0) {
            char line[kLongCommandSize];
            std::memcpy(line, cursor, length);
            line[length] = '\0';
            const int result = vaultix_write_one_lock(line);
            if (result == VAULTIX_OK) // OK with nothing before it
                ++accepted;
            // The device went away: the rest cannot go out, and a count
            // would pass for a write that went through.
            if (result == VAULTIX_NO_PORT || !g_port.IsOpen())
                return VAULTIX_NO_PORT;
        }
        if (*end == '\0')
            break;
        cursor = end + 1;
    }
    return accepted;
}

int VAULTIX_API vaultix_sync_time(void) {
    if (!g_port.IsOpen())
        return VAULTIX_NO_PORT;
    char command[kLongCommandSize];
    const auto now = static_cast<std::int32_t>(std::time(nullptr));
    std::snprintf(command, sizeof command, "AT+ISYNCTIME=%d\r\n", static_cast<int>(now));
    return ExchangeFixed(command, kShortExchange);
}

int VAULTIX_API vaultix_read_config(int) {
    return NotWhileConnected();
}

int VAULTIX_API vaultix_save_config(int) {
    return NotWhileConnected();
}

int VAULTIX_API vaultix_update(int) {
    return NotWhileConnected();
}

} // extern "C"
