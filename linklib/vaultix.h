/* vaultix: the device link library that talks to the handheld unlocker.
 *
 * Twenty flat functions over one serial port. Every text crosses in memory
 * the caller owns; results are integers (enum vaultix_result):
 *   >= 0  success (reply length, or the number of accepted write lines)
 *   -1    no acceptable reply in time, or a write line too long
 *   -2    no port open (connect: no unlocker found)
 *   -3    not available while a port is open
 * A port whose device went away (unplugged, hung up) is closed as soon as
 * the library finds out; the calls after it answer -2, and so does the call
 * that found it when its command never went out.
 * No call leaves part of a reply behind for the next: a reply larger than the
 * buffer, or one still coming when the time limit passed, is read to its end
 * and dropped before the call returns -1. The long reads (15 s) go on past
 * their limit while bytes keep coming (until 3 s of quiet, at most 5 min).
 * Callers that load the library at run time call through the vaultix_*_fn
 * pointer types below, which carry the calling convention.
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

/* Result codes. Every value of 0 or more is a success (VAULTIX_OK or a
 * length or count); the negative ones are the three failures. */
enum vaultix_result {
    VAULTIX_OK = 0,
    /* no acceptable reply within the time limit, or a write line too long */
    VAULTIX_NO_REPLY = -1,
    /* no port open; from the connect functions: no unlocker found */
    VAULTIX_NO_PORT = -2,
    /* the function is not available while a port is open */
    VAULTIX_CONNECTED = -3
};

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
/* Text of write lines ended by CR, LF or CR LF; returns accepted lines, or
 * -2 when the port went away on the way (the lines before it went out). */
VAULTIX_EXPORT int VAULTIX_API vaultix_write(const char* text);

VAULTIX_EXPORT int VAULTIX_API vaultix_sync_time(void);

/* Configuration and upgrade are not offered: -3 with a port open, -2 without.
 * They send nothing; a port whose device hung up is closed first (-2), so a
 * caller may ask them whether the connection still stands. */
VAULTIX_EXPORT int VAULTIX_API vaultix_read_config(int unused);
VAULTIX_EXPORT int VAULTIX_API vaultix_save_config(int unused);
VAULTIX_EXPORT int VAULTIX_API vaultix_update(int unused);

/* Pointer types of the exports, for callers that look them up by name. */
typedef int(VAULTIX_API* vaultix_init_fn)(void);
typedef int(VAULTIX_API* vaultix_cleanup_fn)(void);
typedef int(VAULTIX_API* vaultix_connect_fn)(char* portName, char* battery);
typedef int(VAULTIX_API* vaultix_connect_ext_fn)(char* portName, char* battery, int syncTime);
typedef int(VAULTIX_API* vaultix_disconnect_fn)(void);
typedef int(VAULTIX_API* vaultix_get_version_fn)(char* version);
typedef int(VAULTIX_API* vaultix_read_fn)(char* buffer, int size);
typedef int(VAULTIX_API* vaultix_read_ext_fn)(char* buffer, int size);
typedef int(VAULTIX_API* vaultix_read_by_group_fn)(int group, char* buffer, int size);
typedef int(VAULTIX_API* vaultix_read_by_group_ext_fn)(int group, char* buffer, int size);
typedef int(VAULTIX_API* vaultix_read_group_fn)(char* buffer, int size);
typedef int(VAULTIX_API* vaultix_flush_fn)(void);
typedef int(VAULTIX_API* vaultix_flush_by_group_fn)(int group);
typedef int(VAULTIX_API* vaultix_delete_group_fn)(int group);
typedef int(VAULTIX_API* vaultix_write_one_lock_fn)(const char* line);
typedef int(VAULTIX_API* vaultix_write_fn)(const char* text);
typedef int(VAULTIX_API* vaultix_sync_time_fn)(void);
typedef int(VAULTIX_API* vaultix_read_config_fn)(int unused);
typedef int(VAULTIX_API* vaultix_save_config_fn)(int unused);
typedef int(VAULTIX_API* vaultix_update_fn)(int unused);

#ifdef __cplusplus
}
#endif

#endif /* VAULTIX_H */
