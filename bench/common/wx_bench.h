// What the GUI benchmarks share: wx started without a main loop, a failed wx
// assertion reported and counted instead of shown in a dialog, the event
// pump, and the process's peak memory.
#pragma once

#include <sys/resource.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/utils.h>

namespace bench {

// False once a wx assertion failed; a benchmark then exits non-zero.
inline bool g_wxOk = true;

// Starts wx (the application object is the caller's wxIMPLEMENT_APP_NO_MAIN).
inline bool StartWx(int argc, char** argv) {
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display?)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& msg) {
        std::fprintf(
            stderr, "wx assertion %s:%d %s %s\n", static_cast<const char*>(file.utf8_str()), line,
            static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(msg.utf8_str()));
        g_wxOk = false;
    });
    return true;
}

// Lets pending paints and idle work run.
inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

inline long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace bench
