// Where the team archive is: a libpq connection string as the operator
// types it ("host=records.example dbname=quillon user=op17", a
// postgresql:// URI, or service=NAME). TLS with the server's certificate and
// name checked (sslmode=verify-full) unless the string says otherwise; a
// weaker mode is kept but flagged. Passwords never live in the string: libpq
// reads them from its password file (~/.pgpass; on Windows
// %APPDATA%\postgresql\pgpass.conf; or PGPASSFILE) or the service file.
#pragma once

#include <stdexcept>
#include <string>

namespace team {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TeamSettings {
    std::string conninfo;  // as typed
    std::string effective; // what the program connects with
    std::string sslMode;   // the effective mode
    // A mode other than verify-full, written out in the string: the program
    // shows WeakTlsText() as a warning.
    bool weakTls = false;
};

// Checks a typed connection string. Throws SettingsError with the reason
// (libpq's for bad syntax) for an empty or malformed string, an unknown
// sslmode, or a password in it.
TeamSettings ParseSettings(const std::string& conninfo);

// What a weak mode gives away, for the warning; empty for verify-full.
std::string WeakTlsText(const TeamSettings& settings);

} // namespace team
