// GoogleTest entry of the report list GUI tests: starts wx (GTK under Xvfb),
// runs the tests, shuts wx down.
#include "tests/reportlist/gui_harness.h"

#include <wx/app.h>
#include <wx/image.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxImage::AddHandler(new wxPNGHandler);
    InstallAssertionRecorder();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
