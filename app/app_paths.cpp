/*
 * Finds the program's directory by cutting the executable's path before its last separator.
 */
#include "app/app_paths.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString DirectoryOfProgram(const wxString& programPath) {
    const int last = programPath.Find(wxFileName::GetPathSeparator(), true);
    // A bare file name with no separator gives an empty string.
    if (last == wxNOT_FOUND)
        return wxString();
    return programPath.Left(static_cast<size_t>(last));
}

wxString ProgramDirectory() {
    return DirectoryOfProgram(wxStandardPaths::Get().GetExecutablePath());
}
