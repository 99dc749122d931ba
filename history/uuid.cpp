#ifdef _WIN32
// rand_s (the system's RtlGenRandom) is declared only when this is defined
// before the first include of <stdlib.h>, which <string> may bring.
#define _CRT_RAND_S
#include <stdlib.h>
#else
#include <cerrno>
#include <sys/random.h>
#endif

#include "history/uuid.h"

#include "history/sqlite_db.h"

namespace history {

namespace {

void RandomBytes(unsigned char (&bytes)[16]) {
#ifdef _WIN32
    for (int i = 0; i < 16; i += 4) {
        unsigned int value = 0;
        if (rand_s(&value) != 0)
            throw ArchiveError("the system gives no random numbers for a UUID");
        for (int k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<unsigned char>(value >> (8 * k));
    }
#else
    ssize_t got = -1;
    do
        got = getrandom(bytes, sizeof bytes, 0);
    while (got < 0 && errno == EINTR); // only before the pool is ready at boot
    if (got != static_cast<ssize_t>(sizeof bytes))
        throw ArchiveError("the system gives no random numbers for a UUID");
#endif
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDashAt(std::size_t at) {
    return at == 8 || at == 13 || at == 18 || at == 23;
}

} // namespace

std::string NewUuid() {
    unsigned char bytes[16];
    RandomBytes(bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (IsDashAt(text.size()))
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

bool IsUuid(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (IsDashAt(at) ? text[at] != '-' : !IsHexDigit(text[at]))
            return false;
    return true;
}

} // namespace history
