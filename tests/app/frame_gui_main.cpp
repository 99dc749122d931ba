// GoogleTest entry of the main frame's GUI tests: starts wx (GTK under
// Xvfb), runs the tests, shuts wx down.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/debug.h>

namespace {

// A failed wx assertion is printed, never a dialog that nobody answers.
void PrintAssertion(const wxString& file, int line, const wxString& function,
                    const wxString& condition, const wxString& message) {
    std::fprintf(stderr, "wx assertion %s failed in %s (%s:%d): %s\n", condition.utf8_str().data(),
                 function.utf8_str().data(), file.utf8_str().data(), line,
                 message.utf8_str().data());
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(PrintAssertion);
    wxTheApp->CallOnInit();
    wxTheApp->SetAppName("Quillon"); // the message boxes' caption
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
