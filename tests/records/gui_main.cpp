// GoogleTest entry of the record view's GUI tests: starts wx (GTK under Xvfb)
// with the program's title, runs the tests, shuts wx down.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/app.h>

namespace {

// A wx assertion would show a dialog and stop the run: report it instead, and
// let it fail the run.
int g_assertions = 0;

void ReportAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    ++g_assertions;
    fprintf(stderr, "wx assertion: %s:%d %s: %s %s\n", file.utf8_string().c_str(), line,
            func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
}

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
    wxSetAssertHandler(ReportAssertion);
    int result = RUN_ALL_TESTS();
    if (g_assertions > 0)
        result = 1;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
