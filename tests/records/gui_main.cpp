// GoogleTest entry of the record view's GUI tests: starts wx (GTK under Xvfb)
// with the program's title, runs the tests, shuts wx down.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/app.h>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override {
        SetAppDisplayName("Quillon");
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
