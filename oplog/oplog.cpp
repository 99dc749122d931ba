// The operation log writer. One process-wide stream, opened for binary
// append so that every line ends with CR LF on every platform and goes to the
// end of the file even when another process appends to it as well.
#include "oplog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <share.h>
#endif

namespace {

const char kLogFileName[] = "log.txt";
const char kLineEnd[] = "\r\n";

#ifdef _WIN32
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

// The writer is called from the user-interface thread only.
std::FILE* g_stream = nullptr;
std::string g_streamPath; // where g_stream was opened
std::string g_directory;

// True when the path ends with a directory separator. On Windows the path is
// code page 936 text, where 0x5C can be the trail byte of a double-byte
// character, so the scan steps over whole characters.
bool EndsWithSeparator(const std::string& path) {
    if (path.empty())
        return false;
#ifdef _WIN32
    bool lastWasSeparator = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
            ++i; // lead byte: the next byte belongs to the same character
            lastWasSeparator = false;
        } else {
            lastWasSeparator = (c == '\\' || c == '/');
        }
    }
    return lastWasSeparator;
#else
    return path.back() == '/';
#endif
}

std::string JoinLogPath(const std::string& directory) {
    if (directory.empty())
        return kLogFileName;
    if (EndsWithSeparator(directory))
        return directory + kLogFileName;
    return directory + kSeparator + kLogFileName;
}

std::FILE* OpenForAppend(const std::string& path) {
#ifdef _WIN32
    // Others may open, read and append to the file while it is held here:
    // the log view reads it, and a refused second copy of the program
    // appends its lines.
    return _fsopen(path.c_str(), "ab+", _SH_DENYNO);
#else
    return std::fopen(path.c_str(), "ab+");
#endif
}

bool LocalTime(std::time_t t, std::tm& out) {
#ifdef _WIN32
    return localtime_s(&out, &t) == 0;
#else
    return localtime_r(&t, &out) != nullptr;
#endif
}

void CloseStream() {
    if (g_stream != nullptr)
        std::fclose(g_stream);
    g_stream = nullptr;
}

int OpenStream() {
    CloseStream();
    g_streamPath = JoinLogPath(g_directory);
    g_stream = OpenForAppend(g_streamPath);
    if (g_stream == nullptr) {
        // There is no log to put this in; a diagnostic output is all there is.
        std::fputs("cannot open log!\n", stderr);
        return -1;
    }
    // Unbuffered: each line below leaves in a single write at the end of the
    // file, whatever its length.
    std::setvbuf(g_stream, nullptr, _IONBF, 0);
    return 0;
}

// Formats the message; an unusable format gives an empty message.
std::string FormatMessage(const char* format, va_list args) {
    if (format == nullptr)
        return std::string();
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return std::string();
    if (static_cast<std::size_t>(needed) < sizeof small)
        return std::string(small, static_cast<std::size_t>(needed));
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

} // namespace

void SetLogDirectory(const std::string& directory) {
    g_directory = directory;
}

std::string GetLogFilePath() {
    return g_stream != nullptr ? g_streamPath : JoinLogPath(g_directory);
}

std::string DefaultUserDataDirectory() {
#ifdef _WIN32
    if (const char* appData = std::getenv("APPDATA"); appData != nullptr && *appData != '\0')
        return std::string(appData) + "\\Quillon";
#else
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return std::string(data) + "/Quillon";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/share/Quillon";
#endif
    return std::string();
}

std::string ChooseLogDirectory(const std::string& programDirectory,
                               const std::string& userDataDirectory) {
    // The surest test of the program directory is to open the log itself for
    // appending: that also finds a read-only log.txt in a writable directory,
    // and it works the same for every user, including an administrator.
    if (std::FILE* probe = OpenForAppend(JoinLogPath(programDirectory))) {
        std::fclose(probe);
        return programDirectory;
    }
    if (userDataDirectory.empty())
        return programDirectory;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(userDataDirectory), error);
    return userDataDirectory;
}

std::string FormatLogTime(std::time_t t) {
    std::tm local{};
    if (!LocalTime(t, local))
        local = std::tm{};
    // 年 月 日 are written as their code page 936 bytes, whatever the locale.
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5 %02d:%02d:%02d",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
    if (length < 0)
        return std::string();
    return std::string(text, static_cast<std::size_t>(length) < sizeof text
                                 ? static_cast<std::size_t>(length)
                                 : sizeof text - 1);
}

int OpenLog() {
    return OpenStream();
}

int CloseLog() {
    CloseStream();
    return 0;
}

int WriteLog(int level, const char* format, ...) {
    const std::time_t now = std::time(nullptr);
    if (g_stream == nullptr)
        return 0;

    const std::string head = std::to_string(level) + '|' + FormatLogTime(now) + '|';

    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);

    // One call gives one line: a CR or LF that an argument brings in (a file
    // name may hold one on POSIX) would split it and forge a line of its own.
    for (char& c : message) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }

    // The whole line goes out in one write (the stream is unbuffered), so that
    // lines of another process appending to the same file never land inside it.
    std::string line;
    line.reserve(head.size() + message.size() + 2);
    line += head;
    line += message;
    line += kLineEnd;
    std::fwrite(line.data(), 1, line.size(), g_stream);
    std::fflush(g_stream);
    return 0;
}

int ClearLog() {
    CloseStream();
    std::remove(JoinLogPath(g_directory).c_str());
    OpenStream();
    return 0;
}
