// The twenty exports of the link library in one table: the function, the
// name a Windows caller looks it up by, and the bytes of arguments its
// __stdcall form pops. linklib/vaultix.def links the DLL with these names
// (a unit test holds the two together); the export tests and the Windows
// test driver loop over this table.
#pragma once

#include <cstddef>
#include <string_view>

namespace vaultix {

// Every name is a string literal, so .data() is NUL-terminated and can go
// straight to GetProcAddress or dlsym.
struct ExportEntry {
    std::string_view function;    // the C function, and its name in a POSIX library
    std::string_view windowsName; // the name in vaultix.dll
    int argumentBytes;            // 4 per 32-bit argument
};

inline constexpr ExportEntry kExports[] = {
    {"vaultix_init", "vaultix_init", 0},
    {"vaultix_cleanup", "vaultix_cleanup", 0},
    {"vaultix_connect", "vaultix_connect", 8},
    {"vaultix_connect_ext", "_vaultix_connect_ext@12", 12},
    {"vaultix_disconnect", "vaultix_disconnect", 0},
    {"vaultix_get_version", "vaultix_get_version", 4},
    {"vaultix_read", "vaultix_read", 8},
    {"vaultix_read_ext", "vaultix_read_ext", 8},
    {"vaultix_read_by_group", "vaultix_read_by_group", 12},
    {"vaultix_read_by_group_ext", "vaultix_read_by_group_ext", 12},
    {"vaultix_read_group", "vaultix_read_group", 8},
    {"vaultix_flush", "vaultix_flush", 0},
    {"vaultix_flush_by_group", "vaultix_flush_by_group", 4},
    {"vaultix_delete_group", "vaultix_delete_group", 4},
    {"vaultix_write_one_lock", "_vaultix_write_one_lock@4", 4},
    {"vaultix_write", "vaultix_write", 4},
    {"vaultix_sync_time", "vaultix_sync_time", 0},
    {"vaultix_read_config", "vaultix_read_config", 4},
    {"vaultix_save_config", "vaultix_save_config", 4},
    {"vaultix_update", "vaultix_update", 4},
};

inline constexpr std::size_t kExportCount = sizeof kExports / sizeof kExports[0];
static_assert(kExportCount == 20);

// The entry of a function; the table's end when there is none.
constexpr const ExportEntry* FindExport(std::string_view function) {
    for (const ExportEntry& entry : kExports)
        if (entry.function == function)
            return &entry;
    return kExports + kExportCount;
}

// The name callers on this platform look the function up by.
constexpr std::string_view PlatformName(const ExportEntry& entry) {
#if defined(_WIN32)
    return entry.windowsName;
#else
    return entry.function;
#endif
}

} // namespace vaultix
