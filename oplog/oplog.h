// The operation log: one process-wide append-only stream on "log.txt".
//
// Every line is "level|time|message" and CR LF, the time formatted as
// "%Y年%m月%d日 %H:%M:%S" in code page 936, flushed as it is written.
// Messages are code page 936 bytes; a path goes in as the argument of "%s",
// never as the format.
#pragma once

#include <ctime>
#include <string>

// The directory that holds log.txt (normally the program directory). Set it
// before OpenLog; changing it affects the next OpenLog or ClearLog.
void SetLogDirectory(const std::string& directory);
// The file the log is written to: the path the open stream was opened at;
// with no stream open, directory + separator + "log.txt" (the next OpenLog's).
std::string GetLogFilePath();
// The per-user data directory the log falls back to: $XDG_DATA_HOME/Quillon
// or ~/.local/share/Quillon on Linux, %APPDATA%\Quillon on Windows; empty when
// the environment names no home. The program and quillon-cli share it.
std::string DefaultUserDataDirectory();
// The program directory when a file can be created there, otherwise the
// per-user fallback directory (created when missing).
std::string ChooseLogDirectory(const std::string& programDirectory,
                               const std::string& userDataDirectory);

// 0 when the file is open, -1 when it could not be opened. An open stream is
// closed first.
int OpenLog();
// Always 0. Closes the stream if one is open.
int CloseLog();
// Always 0. Appends one line when a stream is open, otherwise does nothing.
int WriteLog(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Always 0. Closes, deletes and reopens the file.
int ClearLog();

// The time field of a log line for the time t, in local time:
// "%Y年%m月%d日 %H:%M:%S" with 年 月 日 as code page 936 bytes.
std::string FormatLogTime(std::time_t t);
