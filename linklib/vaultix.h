/* vaultix: the device link library that talks to the handheld unlocker.
 *
 * Twenty flat functions over one serial port. Every text crosses in memory
 * the caller owns; results are integers:
 *   >= 0  success (reply length, or the number of accepted write lines)
 *   -1    no acceptable reply in time, or a write line too long
 *   -2    no port open (connect: no unlocker found)
 *   -3    not available while a port is open
 */
#ifndef VAULTIX_H
#define VAULTIX_H

/* 32-bit Windows callers use the callee-pops convention. */
#if defined(_WIN32) && !defined(_WIN64)
#define VAULTIX_API __stdcall
#else
#define VAULTIX_API
#endif

/* Windows exports come from vaultix.def; elsewhere the symbols are made
 * visible explicitly because the library is built with hidden visibility. */
#if defined(_WIN32)
#define VAULTIX_EXPORT
#else
#define VAULTIX_EXPORT __attribute__((visibility("default")))
#endif

/* Export names a caller looks up. Two carry decorated names on Windows. */
#define VAULTIX_NAME_INIT "vaultix_init"
#define VAULTIX_NAME_CLEANUP "vaultix_cleanup"
#define VAULTIX_NAME_CONNECT "vaultix_connect"
#define VAULTIX_NAME_DISCONNECT "vaultix_disconnect"
#define VAULTIX_NAME_GET_VERSION "vaultix_get_version"
#define VAULTIX_NAME_READ "vaultix_read"
#define VAULTIX_NAME_READ_EXT "vaultix_read_ext"
#define VAULTIX_NAME_READ_BY_GROUP "vaultix_read_by_group"
#define VAULTIX_NAME_READ_BY_GROUP_EXT "vaultix_read_by_group_ext"
#define VAULTIX_NAME_READ_GROUP "vaultix_read_group"
#define VAULTIX_NAME_FLUSH "vaultix_flush"
#define VAULTIX_NAME_FLUSH_BY_GROUP "vaultix_flush_by_group"
#define VAULTIX_NAME_DELETE_GROUP "vaultix_delete_group"
#define VAULTIX_NAME_WRITE "vaultix_write"
#define VAULTIX_NAME_SYNC_TIME "vaultix_sync_time"
#define VAULTIX_NAME_READ_CONFIG "vaultix_read_config"
#define VAULTIX_NAME_SAVE_CONFIG "vaultix_save_config"
#define VAULTIX_NAME_UPDATE "vaultix_update"
#if defined(_WIN32)
#define VAULTIX_NAME_CONNECT_EXT "_vaultix_connect_ext@12"
#define VAULTIX_NAME_WRITE_ONE_LOCK "_vaultix_write_one_lock@4"
#else
#define VAULTIX_NAME_CONNECT_EXT "vaultix_connect_ext"
#define VAULTIX_NAME_WRITE_ONE_LOCK "vaultix_write_one_lock"
#endif

/* Sizes the caller must provide for the connect and version fields. */
#define VAULTIX_PORT_FIELD_SIZE 6
#define VAULTIX_BATTERY_FIELD_SIZE 5
#define VAULTIX_VERSION_FIELD_SIZE 16

#ifdef __cplusplus
extern "C" {
#endif

VAULTIX_EXPORT int VAULTIX_API vaultix_init(void);
VAULTIX_EXPORT int VAULTIX_API vaultix_cleanup(void);

/* Searches COM0..COM63 for the first port whose device answers the battery
 * query; fills the port name ("COM7") and battery ("85") fields. */
VAULTIX_EXPORT int VAULTIX_API vaultix_connect(char* portName, char* battery);
VAULTIX_EXPORT int VAULTIX_API vaultix_connect_ext(char* portName, char* battery, int syncTime);
VAULTIX_EXPORT int VAULTIX_API vaultix_disconnect(void);

VAULTIX_EXPORT int VAULTIX_API vaultix_get_version(char* version);

/* Reads hand the unlocker's reply text back unchanged, NUL-terminated. */
VAULTIX_EXPORT int VAULTIX_API vaultix_read(char* buffer, int size);
VAULTIX_EXPORT int VAULTIX_API vaultix_read_ext(char* buffer, int size);
VAULTIX_EXPORT int VAULTIX_API vaultix_read_by_group(int group, char* buffer, int size);
VAULTIX_EXPORT int VAULTIX_API vaultix_read_by_group_ext(int group, char* buffer, int size);
VAULTIX_EXPORT int VAULTIX_API vaultix_read_group(char* buffer, int size);

VAULTIX_EXPORT int VAULTIX_API vaultix_flush(void);
VAULTIX_EXPORT int VAULTIX_API vaultix_flush_by_group(int group);
VAULTIX_EXPORT int VAULTIX_API vaultix_delete_group(int group);

/* One write line "group,barcode,0,state,authcode"; 0 means accepted. */
VAULTIX_EXPORT int VAULTIX_API vaultix_write_one_lock(const char* line);
/* Text of write lines ended by CR, LF or CR LF; returns accepted lines. */
VAULTIX_EXPORT int VAULTIX_API vaultix_write(const char* text);

VAULTIX_EXPORT int VAULTIX_API vaultix_sync_time(void);

/* Configuration and upgrade are not offered: -3 with a port open, -2 without. */
VAULTIX_EXPORT int VAULTIX_API vaultix_read_config(int unused);
VAULTIX_EXPORT int VAULTIX_API vaultix_save_config(int unused);
VAULTIX_EXPORT int VAULTIX_API vaultix_update(int unused);

#ifdef __cplusplus
}
#endif

#endif /* VAULTIX_H */
