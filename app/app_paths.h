// Where the program lives and where it keeps its files.
#pragma once

#include <wx/string.h>

// The directory of a program file: the full path cut before its last
// directory separator (the separator itself is not kept).
wxString DirectoryOfProgram(const wxString& programPath);

// The directory of the running executable.
wxString ProgramDirectory();

// The per-user data directory (~/.local/share/Quillon on Linux,
// %APPDATA%\Quillon on Windows): where the log goes when the program
// directory is not writable.
wxString UserDataDirectory();
