// GoogleTest entry of the log view GUI tests: starts wx (GTK under Xvfb),
// runs the tests, shuts wx down. wx assertions are recorded, never shown.
#include <gtest/gtest.h>

#include <wx/app.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

std::vector<std::string> g_wxAssertions;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxTheApp->SetAppDisplayName("Quillon");
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& msg) {
        g_wxAssertions.push_back(file.utf8_string() + ":" + std::to_string(line) + " " +
                                 cond.utf8_string() + " " + msg.utf8_string());
    });
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
