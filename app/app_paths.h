// Where the program lives and where it keeps its files.
#pragma once

#include <wx/string.h>

// The directory of a program file: the full path cut before its last
// directory separator (the separator itself is not kept).
wxString DirectoryOfProgram(const wxString& programPath);

// The directory of the running executable.
wxString ProgramDirectory();
