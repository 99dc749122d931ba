/*
 * Makes random version 4 UUIDs from the operating system's random source and converts between
 * their 36-character text and their 16 bytes. NewUuid fills 16 bytes, sets the version and variant
 * bits and formats them with UuidText; UuidBytes is its inverse and accepts either letter case.
 */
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
    // Four rand_s calls of 32 bits each, stored low byte first into four array bytes.
    for (int i = 0; i < 16; i += 4) {
        unsigned int value = 0;
        if (rand_s(&value) != 0)
            throw ArchiveError("the system gives no random numbers for a UUID");
        for (int k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<unsigned char>(value >> (8 * k));
    }
#else
    // getrandom returns fewer bytes or fails outright; anything but all 16 bytes throws.
    ssize_t got = -1;
    do
        got = getrandom(bytes, sizeof bytes, 0);
    while (got < 0 && errno == EINTR); // only before the pool is ready at boot
    if (got != static_cast<ssize_t>(sizeof bytes))
        throw ArchiveError("the system gives no random numbers for a UUID");
#endif
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDashAt(std::size_t at) {
    return at == 8 || at == 13 || at == 18 || at == 23;
}

} // namespace

std::string NewUuid() {
    unsigned char bytes[16];
    RandomBytes(bytes);
    // The high four bits of byte 6 become 4, so the third group starts with 4; byte 8 gets 10 in
    // its top two bits, so the fourth group starts with 8, 9, a or b. Example: 0xFF becomes 0x4F
    // and 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UuidText(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Dashes must be at 8, 13, 18 and 23; every other position starts a pair of hex digits that gives
// one byte, so 32 digits give 16 bytes.
std::optional<std::string> UuidBytes(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsDashAt(at)) {
            if (text[at] != '-')
                return std::nullopt;
            continue;
        }
        const int high = HexValue(text[at]);
        const int low = at + 1 < text.size() ? HexValue(text[at + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        ++at;
    }
    return bytes;
}

std::string UuidText(std::string_view bytes16) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (const char c : bytes16) {
        // A dash is added before a byte when the text already has 8, 13, 18 or 23 characters,
        // giving groups of 8, 4, 4, 4 and 12 digits.
        if (IsDashAt(text.size()))
            text += '-';
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

} // namespace history
