/*
 * Returns the effective user's login name and the machine's host name as UTF-8 strings, empty when
 * the system cannot give them, with separate Windows and POSIX code.
 */
#include "history/operator_and_computer.h"

#ifdef _WIN32
#include "history/utf8_of_wide.h"

#include <lmcons.h> // UNLEN
#else
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace history {

#ifdef _WIN32

std::string CurrentOperator() {
    wchar_t name[UNLEN + 1] = {};
    DWORD size = UNLEN + 1; // in characters, the terminating NUL included
    if (!GetUserNameW(name, &size))
        return std::string();
    return Utf8OfWide(name);
}

std::string CurrentComputer() {
    wchar_t name[256] = {}; // a DNS host name has at most 63 characters
    DWORD size = 256;
    // If the DNS host name fails or comes back empty, the NetBIOS name is tried next.
    if (GetComputerNameExW(ComputerNameDnsHostname, name, &size) && name[0] != L'\0')
        return Utf8OfWide(name);
    // The call above may have changed `size`, so it is reset before the retry.
    size = 256;
    if (GetComputerNameW(name, &size))
        return Utf8OfWide(name);
    return std::string();
}

#else

std::string CurrentOperator() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no suggestion, and 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(suggested > 0 ? suggested : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    // When the password database has no name for the user, USER is used, and an empty string if
    // that is unset too.
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string CurrentComputer() {
    char name[256] = {};
    // Passing one byte less than the zeroed buffer keeps a truncated name NUL-terminated.
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

#endif

} // namespace history
