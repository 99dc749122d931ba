#include "team/team_settings.h"

#include "team/pg.h"

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace team {

namespace {

constexpr const char* kStrictMode = "verify-full";

bool KnownSslMode(const std::string& mode) {
    for (const char* known : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
        if (mode == known)
            return true;
    return false;
}

// key='value' with ' and \ escaped, as libpq reads it back.
std::string Quoted(const char* keyword, const std::string& value) {
    std::string out = std::string(keyword) + "='";
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

bool IsUri(const std::string& conninfo) {
    const std::size_t start = conninfo.find_first_not_of(" \t\r\n");
    for (const char* scheme : {"postgresql://", "postgres://"})
        if (conninfo.compare(start, std::char_traits<char>::length(scheme), scheme) == 0)
            return true;
    return false;
}

// In key=value form a backslash takes the next character as it is, so a
// Windows path typed as on Windows (sslrootcert=C:\certs\ca.crt) would lose
// its backslashes and name another file. Only the escapes someone writes on
// purpose pass: \\, \' and a blank.
void CheckBackslashes(const std::string& conninfo) {
    if (IsUri(conninfo))
        return;
    for (std::size_t i = conninfo.find('\\'); i != std::string::npos;
         i = conninfo.find('\\', i + 2)) {
        if (i + 1 < conninfo.size() &&
            (conninfo[i + 1] == '\\' || conninfo[i + 1] == '\'' || conninfo[i + 1] == ' '))
            continue;
        const std::string next = conninfo.substr(i + 1, 1);
        const std::string example = next.empty() ? "(one at the end escapes nothing)"
                                                 : "(\"\\" + next + "\" reads as \"" + next + "\")";
        throw SettingsError("a backslash in the connection string takes the next character as "
                            "it is " +
                            example +
                            ": write Windows paths with / (C:/certs/ca.crt) or doubled "
                            "backslashes (C:\\\\certs\\\\ca.crt)");
    }
}

} // namespace

TeamSettings ParseSettings(const std::string& conninfo) {
    if (conninfo.find_first_not_of(" \t\r\n") == std::string::npos)
        throw SettingsError("no connection string given");
    CheckBackslashes(conninfo);
    char* error = nullptr;
    ConninfoOptions options(PQconninfoParse(conninfo.c_str(), &error));
    if (!options) {
        const std::string reason = error ? OneLine(error) : "out of memory";
        PQfreemem(error);
        throw SettingsError("the connection string cannot be read: " + reason);
    }

    TeamSettings settings;
    settings.conninfo = conninfo;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const std::string keyword = o->keyword;
        if (keyword == "password")
            throw SettingsError("a password does not belong in the connection string: keep it in "
                                "the password file (~/.pgpass, %APPDATA%\\postgresql\\pgpass.conf) "
                                "or the service file");
        if (keyword == "sslmode") {
            settings.sslMode = o->val;
            if (!KnownSslMode(settings.sslMode))
                throw SettingsError("unknown sslmode \"" + settings.sslMode +
                                    "\" (disable, allow, prefer, require, verify-ca, verify-full)");
        }
        if (!settings.effective.empty())
            settings.effective += ' ';
        settings.effective += Quoted(o->keyword, o->val);
    }
    if (settings.sslMode.empty()) {
        // The default is the strict mode, also over a service file's own
        // sslmode: only what the operator wrote here may weaken it.
        settings.sslMode = kStrictMode;
        if (!settings.effective.empty())
            settings.effective += ' ';
        settings.effective += Quoted("sslmode", kStrictMode);
    }
    settings.weakTls = settings.sslMode != kStrictMode;
    return settings;
}

std::string WeakTlsText(const TeamSettings& settings) {
    const std::string& mode = settings.sslMode;
    if (!settings.weakTls)
        return {};
    if (mode == "verify-ca")
        return "sslmode=verify-ca：只检查服务器证书的签发机构，不检查证书是否属于该服务器；"
               "同一机构签发证书的任何服务器都可冒充团队档案。";
    if (mode == "require")
        return "sslmode=require：连接已加密，但不检查服务器证书；途中的其他计算机可冒充团队档案。";
    return "sslmode=" + mode +
           "：连接可能完全不加密，途中可读取或篡改密码和记录。请使用 sslmode=verify-full。";
}

} // namespace team
