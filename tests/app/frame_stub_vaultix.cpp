// A stand-in libvaultix.so for the binding tests: fixed answers that show
// which export ran with which arguments, built twice - without
// vaultix_delete_group (STUB_WITHOUT_DELETE_GROUP), and without the four
// exports the frame calls itself (STUB_WITHOUT_CONNECT: init, cleanup,
// connect, get_version).
#include <cstring>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT int stub_init_calls = 0;
STUB_EXPORT int stub_cleanup_calls = 0;

#ifndef STUB_WITHOUT_CONNECT
STUB_EXPORT int vaultix_init() {
    return ++stub_init_calls;
}
STUB_EXPORT int vaultix_cleanup() {
    return ++stub_cleanup_calls;
}
STUB_EXPORT int vaultix_connect(char* portName, char* battery) {
    std::strcpy(portName, "COM9");
    std::strcpy(battery, "50");
    return 0;
}
STUB_EXPORT int vaultix_get_version(char* version) {
    std::strcpy(version, "STUB-1");
    return 0;
}
#endif

STUB_EXPORT int vaultix_flush() {
    return 7;
}
STUB_EXPORT int vaultix_write(const char* text) {
    return static_cast<int>(std::strlen(text));
}
STUB_EXPORT int vaultix_read_group(char* buffer, int size) {
    std::strncpy(buffer, "1,G,T\r\n", static_cast<std::size_t>(size));
    return 1000 + size;
}
STUB_EXPORT int vaultix_read_by_group_ext(int group, char* buffer, int size) {
    buffer[0] = '\0';
    return group * 10000 + size;
}
STUB_EXPORT int vaultix_flush_by_group(int group) {
    return 100 + group;
}
#ifndef STUB_WITHOUT_DELETE_GROUP
STUB_EXPORT int vaultix_delete_group(int group) {
    return 200 + group;
}
#endif
