// GoogleTest entry of every GUI test program: starts wx (GTK under Xvfb),
// runs the tests, shuts wx down.
#include "tests/common/wx_test_main.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/image.h>

namespace {

std::vector<std::string> g_assertions;

void RecordAssertion(const wxString& file, int line, const wxString& function,
                     const wxString& condition, const wxString& message) {
    g_assertions.push_back(file.utf8_string() + ":" + std::to_string(line) + " " +
                           function.utf8_string() + ": " + condition.utf8_string() + " " +
                           message.utf8_string());
    std::fprintf(stderr, "wx assertion: %s\n", g_assertions.back().c_str());
}

class TestApp : public wxApp {
public:
    TestApp() {
        // The message boxes' caption, as in the program.
        SetAppName("Quillon");
        SetAppDisplayName("Quillon");
    }

    bool OnInit() override {
        // Tests save what the screen shows as PNG files.
        wxImage::AddHandler(new wxPNGHandler);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

namespace wx_test {

const std::vector<std::string>& Assertions() {
    return g_assertions;
}

void ResetAssertions() {
    g_assertions.clear();
}

void AssertionsFailTheRun::TearDown() {
    EXPECT_TRUE(g_assertions.empty())
        << g_assertions.size() << " wx assertion(s), the first: " << g_assertions.front();
}

} // namespace wx_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(RecordAssertion);
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
